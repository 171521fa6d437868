// The head of an answer as it goes on the wire, and the whole answer as a client reads it.
#include "platform/http/answer_head.h"

#include <gtest/gtest.h>

#include "platform/http/answers.h"
#include "tests/http/raw_client.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

namespace http = boost::beast::http;

TEST(AnswerHead, StatusLineHeadersInOrderAndTheEmptyLine) {
  struct Case {
    const char* name;
    HttpResponse answer;
    std::string expected;
  };
  HttpResponse ok(http::status::ok, 11);
  ok.set(http::field::content_type, "text/html; charset=GBK");
  ok.set(http::field::cache_control, "no-store");
  ok.set("X-Own", "a b");
  ok.body() = "12345";
  ok.prepare_payload();
  HttpResponse old(http::status::not_found, 10);
  HttpResponse own(http::status::ok, 11);
  own.reason("Fine");
  HttpResponse unknown(static_cast<http::status>(299), 11);
  std::vector<Case> cases = {
      {"fields as set", ok,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\nCache-Control: no-store\r\n"
       "X-Own: a b\r\nContent-Length: 5\r\n\r\n"},
      {"HTTP/1.0, no fields", old, "HTTP/1.0 404 Not Found\r\n\r\n"},
      {"a reason of its own", own, "HTTP/1.1 200 Fine\r\n\r\n"},
      {"a status without a reason", unknown, "HTTP/1.1 299 <unknown-status>\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(answerHead(c.answer), c.expected) << c.name;
}

TEST(AnswerHead, KeptAliveAnswersArriveWholeOneAfterAnother) {
  // Two requests in one write, the second a HEAD: each answer is its head and exactly its
  // body, and the HEAD answer tells the size without the bytes.
  testing::Installation inst;
  testing::RunningHost server(inst.registry(), {}, {});
  testing::RawConnection connection(server.host().port());
  ASSERT_TRUE(
      connection.send("GET /missing HTTP/1.1\r\nHost: x\r\n\r\n"
                      "HEAD /missing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  std::string answers;
  for (std::string part; !(part = connection.receiveResponse()).empty();) answers += part;
  const std::string body = "404 Not Found\n";
  size_t first = answers.find("HTTP/1.1 404 Not Found\r\n");
  size_t second = answers.find("HTTP/1.1 404 Not Found\r\n", first + 1);
  ASSERT_EQ(first, 0u) << answers;
  ASSERT_NE(second, std::string::npos) << answers;
  std::string one = answers.substr(0, second);
  EXPECT_TRUE(one.ends_with("\r\n\r\n" + body)) << one;
  EXPECT_NE(one.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  std::string two = answers.substr(second);
  EXPECT_TRUE(two.ends_with("\r\n\r\n")) << two;
  EXPECT_NE(two.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orvo
