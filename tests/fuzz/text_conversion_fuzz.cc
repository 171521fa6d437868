// Text conversion: every output is valid UTF-8, valid UTF-8 comes through repair unchanged,
// text GBK can hold makes the round trip, and the first n characters are a prefix.
#include "platform/text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  std::string_view bytes = fuzz::asText(data, size);
  std::string repaired = repairUtf8(bytes);
  fuzz::check(isValidUtf8(repaired), "repair gives valid UTF-8");
  fuzz::check(!isValidUtf8(bytes) || repaired == bytes, "valid UTF-8 is kept");
  std::string fromGbk = gbkToUtf8(bytes);
  fuzz::check(isValidUtf8(fromGbk), "GBK decoding gives valid UTF-8");
  std::string gbk = utf8ToGbk(fromGbk);
  if (fromGbk.find('&') == std::string::npos && fromGbk.find("\xEF\xBF\xBD") == std::string::npos) {
    fuzz::check(gbkToUtf8(gbk) == fromGbk, "GBK round trip of text GBK holds");
  }
  size_t n = size % 7;
  std::string left = leftChars(repaired, n);
  fuzz::check(std::string_view(repaired).starts_with(left), "Left is a prefix");
  fuzz::check(charLength(left) == std::min(n, charLength(repaired)), "Left counts characters");
  fuzz::check(lowerText(repaired).size() <= 2 * repaired.size() + 1, "lower-casing stays small");
  return 0;
}
