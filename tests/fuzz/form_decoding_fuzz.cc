// Query strings and forms: decoded fields are valid UTF-8 in either charset, and percent-
// encoding any bytes then decoding them gives the bytes back.
#include "platform/http/form_decoding.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string percentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  std::string_view input = fuzz::asText(data, size);
  for (PageCharset charset : {PageCharset::kGbk, PageCharset::kUtf8}) {
    KeyValues fields = decodeFields(input, charset);
    for (const auto& [key, value] : fields.entries()) {
      fuzz::check(isValidUtf8(key) && isValidUtf8(value), "fields are valid UTF-8");
    }
    fuzz::check(isValidUtf8(textFromCharset(input, charset)), "text is valid UTF-8");
  }
  fuzz::check(percentDecode(percentEncode(input), true) == input, "percent round trip");
  fuzz::check(queryPart(input).size() + pathPart(input).size() <= input.size(),
              "path and query are parts of the target");
  return 0;
}
