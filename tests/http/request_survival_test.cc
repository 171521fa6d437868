// No request ends the host: requests whose trailer, chunk lines or fields go beyond what the
// host or the library holds are refused with 4xx on their own connection, an exception while
// a request is answered gives 500, and the host serves the next visitor either way.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/http/raw_client.h"
#include "tests/http/running_host.h"
#include "tests/http/test_pages.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;
using testing::answerStatus;
using testing::kHelloText;
using testing::RawConnection;
using testing::RunningHost;

std::string repeated(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kChunkedHead =
    "POST /hello.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
const std::string kChunked = kChunkedHead + "1\r\na\r\n";  // the head and one chunk

// The statuses of the answers in `text`, in order (the bodies here never hold a status line).
std::vector<int> statusesIn(const std::string& text) {
  std::vector<int> statuses;
  for (size_t at = text.find("HTTP/1.1 "); at != std::string::npos;
       at = text.find("HTTP/1.1 ", at + 1)) {
    statuses.push_back(answerStatus(text.substr(at, 12)));
  }
  return statuses;
}

// Sends `request` on a fresh connection and returns the statuses of the first `count` answers
// that come before the host closes the connection or a second passes.
std::vector<int> answersTo(RunningHost& host, const std::string& request, size_t count) {
  RawConnection connection(host.host().port());
  EXPECT_TRUE(connection.connected());
  connection.send(request);  // may stop early: the host refuses and closes
  std::string answers;
  for (std::string answer;
       statusesIn(answers).size() < count && !(answer = connection.receiveResponse()).empty();) {
    answers += answer;
  }
  return statusesIn(answers);
}

void expectServesHello(RunningHost& host, const char* after) {
  auto r = host.client().Get("/hello.asp");
  ASSERT_TRUE(r) << "not served after " << after;
  EXPECT_EQ(r->body, kHelloText) << after;
}

TEST(RequestSurvival, HostileBodiesAndTrailersAreRefusedAndTheHostServesOn) {
  Registry registry;
  testing::registerHelloPages(registry);
  RunningHost host(registry, testing::helloRoutes());
  HttpHostOptions bigHeads;  // a head limit beyond what one field of the library holds
  bigHeads.headLimit = 1 << 20;
  RunningHost bigHeadHost(registry, testing::helloRoutes(), bigHeads);
  const struct Case {
    const char* what;
    bool bigHeads;
    std::string request;
    std::vector<int> statuses;
  } cases[] = {
      {"a short trailer", false, kChunked + "0\r\nX-Sum: 1\r\n\r\n", {200}},
      {"a trailer field of 65,534 bytes",
       false,
       kChunked + "0\r\nX-Long: " + std::string(65534, 'a') + "\r\n\r\n",
       {431}},
      {"a trailer field of 70,000 bytes under a head limit of 1 MiB",
       true,
       kChunked + "0\r\nX-Long: " + std::string(70000, 'a') + "\r\n\r\n",
       {431}},
      {"a header field of 70,000 bytes under a head limit of 1 MiB",
       true,
       "GET /hello.asp HTTP/1.1\r\nX-Long: " + std::string(70000, 'a') + "\r\n\r\n",
       {431}},
      {"100,000 trailer lines",
       false,
       kChunked + "0\r\n" + repeated("T: 1\r\n", 100000) + "\r\n",
       {431}},
      {"trailer lines that with the head's are more than 100",
       false,
       kChunked + "0\r\n" + repeated("T: 1\r\n", 99) + "\r\n",
       {431}},
      {"a chunk extension of 70,000 bytes",
       false,
       kChunkedHead + "1;" + std::string(70000, 'e') + "\r\na\r\n0\r\n\r\n",
       {400}},
      {"garbage for a chunk size", false, kChunked + "zz\r\n", {400}},
      {"garbage after a chunk's data", false, kChunkedHead + "1\r\naXYZ\r\n0\r\n\r\n", {400}},
      {"a trailer line without a colon", false, kChunked + "0\r\nno field here\r\n\r\n", {400}},
      {"garbage after the last chunk",
       false,
       kChunked + "0\r\n\r\n\x01\x02 garbage\r\n\r\n",
       {200, 400}},
  };
  for (const Case& c : cases) {
    RunningHost& target = c.bigHeads ? bigHeadHost : host;
    EXPECT_EQ(answersTo(target, c.request, c.statuses.size()), c.statuses) << c.what;
    expectServesHello(target, c.what);
  }
  EXPECT_TRUE(host.logged({"POST /hello.asp 431"}));
}

// The answer cache is asked on the I/O thread; a failure there (here its generation, which
// reads the chart store) is an exception on the connection, not the end of the host.
TEST(RequestSurvival, AnExceptionWhileAnsweringGivesFiveHundredAndEndsOnlyItsConnection) {
  Registry registry;
  testing::registerHelloPages(registry);
  std::vector<Route> routes = testing::helloRoutes();
  routes[1].tagged = true;  // /sleep.asp
  HttpHostOptions options;
  options.cacheLifetime = 60s;
  options.cacheGeneration = []() -> std::string { throw std::runtime_error("store unreadable"); };
  RunningHost host(registry, routes, options);
  RawConnection connection(host.host().port());
  ASSERT_TRUE(connection.send("GET /sleep.asp HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string answer = connection.receiveResponse();
  EXPECT_EQ(answerStatus(answer), 500) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(connection.closedByServer());
  EXPECT_TRUE(host.logged({"internal error", "store unreadable"}));
  expectServesHello(host, "an exception");  // a route that is not tagged
}

}  // namespace
}  // namespace orvo
