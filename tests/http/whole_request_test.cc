// Whole requests read as a connection reads them (parser, limits and read buffer bound), with
// the bytes arriving two at a time or all at once: a trailer within the limits is read with
// the body, one beyond them is refused as the host refuses it, wherever the reads cut it.
#include <gtest/gtest.h>

#include "platform/http/request_head.h"

namespace orvo {
namespace {

const std::string kHead = "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(WholeRequest, TrailersAndChunkLinesAreHeldToTheHeadLimits) {
  const HeadLimits limits;  // 64 KiB, 100 lines
  const struct Case {
    const char* what;
    std::string bytes;
    int refusal;  // 0: accepted
  } cases[] = {
      {"a body with a trailer", kHead + "3;x=1\r\nabc\r\n0\r\nX-Sum: 6\r\n\r\n", 0},
      {"a trailer field of 65,534 bytes", kHead + "0\r\nX: " + std::string(65534, 'a') + "\r\n\r\n",
       431},
      {"trailer lines beyond the head's byte limit", kHead + "0\r\n" + repeated("T: 1\r\n", 11000),
       431},
      {"101 header and trailer lines", kHead + "0\r\n" + repeated("T: 1\r\n", 99) + "\r\n", 431},
      {"a chunk-size line beyond the head's byte limit",
       kHead + "1;" + std::string(70000, 'e') + "\r\na\r\n0\r\n\r\n", 400},
      {"a chunk of zeros and a long trailer", kHead + "000\r\nX: " + std::string(70000, 'a'), 431},
  };
  for (const Case& c : cases) {
    // Two bytes a read, not one: Beast 1.74 asserts, in debug builds only, when the line of the
    // last chunk and a single byte more are all a read has given it.
    for (size_t piece : {size_t{2}, size_t{4096}}) {
      ParsedRequest parsed = parseRequest(c.bytes, limits, piece);
      EXPECT_EQ(parsed.refusal.value_or(0), c.refusal) << c.what << ", pieces of " << piece;
      EXPECT_EQ(parsed.request.has_value(), c.refusal == 0) << c.what;
    }
  }
  ParsedRequest read = parseRequest(cases[0].bytes, limits, 2);
  ASSERT_TRUE(read.request);
  EXPECT_EQ(read.request->body(), "abc");
  EXPECT_EQ((*read.request)["X-Sum"], "6");
}

}  // namespace
}  // namespace orvo
