// The single-statement check: the statement given back is a prefix of the input and passes
// the check again alone, and a text without ";" is one statement as it stands.
#include "platform/statement_check.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  std::string_view sql = fuzz::asText(data, size);
  std::optional<std::string_view> statement = firstStatement(sql);
  if (statement) {
    fuzz::check(sql.starts_with(*statement), "a prefix of the input");
    std::optional<std::string_view> again = firstStatement(*statement);
    fuzz::check(again.has_value(), "the statement alone passes");
  }
  if (sql.find(';') == std::string_view::npos) {
    fuzz::check(statement && *statement == sql, "a text without \";\" is given back whole");
  }
  return 0;
}
