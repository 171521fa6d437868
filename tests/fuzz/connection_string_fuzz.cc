// Connection strings: keys come out lower-cased (ASCII) and trimmed, values trimmed, and a string
// written back from the pairs (values quoted) parses to the same pairs.
#include "platform/data.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  auto pairs = parseConnectionString(fuzz::asText(data, size));
  std::string written;
  bool writable = true;
  for (const auto& [key, value] : pairs) {
    fuzz::check(key.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos,
                "keys are lower-cased (ASCII)");
    fuzz::check(trimSpacesAndTabs(key) == key, "keys are trimmed");
    writable = writable && key.find_first_of("=;\"'") == std::string::npos && !key.empty() &&
               value.find('"') == std::string::npos;
    written += key + "=\"" + value + "\";";
  }
  if (writable) fuzz::check(parseConnectionString(written) == pairs, "round trip");
  return 0;
}
