// The request head parser as the connections use it: never crashes, reads no more than it was
// given, and what it accepts keeps within the limits; what it refuses gets one of the
// statuses a connection answers with.
#include "platform/http/request_head.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  HeadLimits limits{.headBytes = 4096, .headerLines = 20, .targetBytes = 512, .bodyBytes = 1024};
  ParsedHead parsed = parseRequestHead(fuzz::asText(data, size), limits);
  fuzz::check(parsed.consumed <= size, "consumes no more than the input");
  fuzz::check(!(parsed.request && parsed.refusal), "either accepted or refused");
  if (parsed.request) {
    fuzz::check(parsed.consumed <= limits.headBytes, "an accepted head is within its limit");
    fuzz::check(parsed.request->target().size() < limits.targetBytes, "target within limit");
    size_t lines = 0;
    for (const auto& field : *parsed.request) lines += !field.name_string().empty();
    fuzz::check(lines <= limits.headerLines, "header lines within limit");
  }
  if (parsed.refusal) {
    int s = *parsed.refusal;
    fuzz::check(s == 400 || s == 413 || s == 414 || s == 431, "a known refusal");
  }
  return 0;
}
