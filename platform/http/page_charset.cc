// Converting page text to GBK run by run.
#include "platform/http/page_charset.h"

#include "platform/text.h"

namespace orvo {

namespace {

bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The end of the run that starts at `from` and whose bytes are all ASCII or all not.
size_t runEnd(std::string_view text, size_t from, bool ascii) {
  while (from < text.size() && isAscii(text[from]) == ascii) ++from;
  return from;
}

}  // namespace

std::string pageTextToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    size_t asciiEnd = runEnd(utf8, at, true);
    out.append(utf8.substr(at, asciiEnd - at));
    size_t otherEnd = runEnd(utf8, asciiEnd, false);
    if (otherEnd > asciiEnd) out += utf8ToGbk(utf8.substr(asciiEnd, otherEnd - asciiEnd));
    at = otherEnd;
  }
  return out;
}

}  // namespace orvo
