// Whole requests (head, body in any framing, chunk extensions, trailer) through the parser,
// limits and read buffer the connections use, the bytes arriving a few at a time: nothing
// escapes as an exception or a crash, what is accepted keeps within every limit, and what is
// refused gets one of the statuses a connection answers with.
#include <iterator>
#include <string>
#include <string_view>

#include "platform/http/request_head.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  if (size == 0) return 0;
  // The first byte chooses how the bytes are sent: as they are, or after a head that makes
  // them a chunked body (with its trailer) or a body of announced length, so that bodies and
  // trailers are reached at once; and how many bytes each read gives (1 to 86), so that every
  // part of the request is also seen cut at every place.
  static constexpr std::string_view kHeads[] = {
      "",
      "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
      "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n",
  };
  const std::string_view head = kHeads[data[0] % 3];
  const size_t piece = data[0] / 3 + 1;
  std::string bytes(head);
  bytes.append(fuzz::asText(data + 1, size - 1));
  HeadLimits limits{.headBytes = 1024, .headerLines = 12, .targetBytes = 256, .bodyBytes = 2048};
  ParsedRequest parsed = parseRequest(bytes, limits, piece);
  fuzz::check(!(parsed.request && parsed.refusal), "either accepted or refused");
  if (parsed.request) {
    const HttpRequest& request = *parsed.request;
    fuzz::check(request.target().size() < limits.targetBytes, "target within limit");
    size_t lines = static_cast<size_t>(std::distance(request.begin(), request.end()));
    fuzz::check(lines <= limits.headerLines, "header and trailer lines within limit");
    fuzz::check(request.body().size() <= limits.bodyBytes, "body within limit");
  }
  if (parsed.refusal) {
    int s = *parsed.refusal;
    fuzz::check(s == 400 || s == 413 || s == 414 || s == 431, "a known refusal");
  }
  return 0;
}
