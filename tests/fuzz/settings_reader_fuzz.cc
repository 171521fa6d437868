// The settings reader: a value found is a piece of the file, at most 254 bytes.
#include "component/ini_reader.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  std::string_view content = fuzz::asText(data, size);
  for (std::string_view key : {"System_pass", "forbid", "markup"}) {
    std::string value = readIniValue(content, "配置信息", key);
    fuzz::check(value.size() <= 254, "at most 254 bytes");
    fuzz::check(content.find(value) != std::string_view::npos, "a piece of the file");
  }
  // The same file (GBK, as settings files are) with a well-formed section in front: the key
  // written there is found.
  std::string framed = utf8ToGbk("[配置信息]\r\nforbid=drop\r\n") + std::string(content);
  fuzz::check(readIniValue(framed, "配置信息", "forbid") == "drop", "the first key counts");
  return 0;
}
