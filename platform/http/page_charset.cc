// Converting page text to GBK run by run.
#include "platform/http/page_charset.h"

#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace orvo {

namespace {

bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The end of the ASCII run that starts at `from`, eight bytes a step while they all are.
size_t asciiEnd(std::string_view text, size_t from) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (uint64_t word = 0; from + 8 <= text.size(); from += 8) {
    std::memcpy(&word, text.data() + from, 8);
    if (word & kHighBits) break;
  }
  while (from < text.size() && isAscii(text[from])) ++from;
  return from;
}

// The end of the run of bytes of 0x80 and above that starts at `from`.
size_t otherEnd(std::string_view text, size_t from) {
  while (from < text.size() && !isAscii(text[from])) ++from;
  return from;
}

}  // namespace

std::string pageTextToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    size_t ascii = asciiEnd(utf8, at);
    out.append(utf8.substr(at, ascii - at));
    size_t other = otherEnd(utf8, ascii);
    if (other > ascii) out += utf8ToGbk(utf8.substr(ascii, other - ascii));
    at = other;
  }
  return out;
}

}  // namespace orvo
