// Connections shared among visitors, against a real host on 127.0.0.1 with clients on several
// loopback addresses: idle kept-alive connections, however many, make room for a new visitor;
// one address holds at most its cap, its busy connections are never dropped for it, and a
// trusted proxy has no cap.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

const std::string kRequest = "GET /hello.asp HTTP/1.1\r\nHost: x\r\n\r\n";
const std::string kHeadStart = "GET /hello.asp HTTP/1.1\r\nHost: x\r\n";  // the end comes later

// Lets this process (the host and its clients) open `files` descriptors; false when the hard
// limit is lower.
bool allowOpenFiles(rlim_t files) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < files) return false;
  limit.rlim_cur = std::max(limit.rlim_cur, files);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

class ConnectionSharingTest : public ::testing::Test {
 protected:
  ConnectionSharingTest() { testing::registerHelloPages(registry); }
  std::unique_ptr<RunningHost> start(HttpHostOptions options) {
    return std::make_unique<RunningHost>(registry, testing::helloRoutes(), std::move(options));
  }
  // A connection from `source` that has had one answer and now waits, kept alive.
  std::unique_ptr<RawConnection> idleConnection(RunningHost& host, const char* source) {
    auto connection = std::make_unique<RawConnection>(host.host().port(), 1s, source);
    EXPECT_TRUE(connection->send(kRequest));
    EXPECT_TRUE(connection->receiveResponse().ends_with(kHelloText));
    return connection;
  }
  // Waits (two seconds at most) until `lines` access lines are written, and a moment more: the
  // connection that wrote the last one then waits idle.
  static void settle(RunningHost& host, size_t lines) {
    for (int i = 0; i < 200 && host.log().size() < lines; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(50ms);
  }
  // True when a new visitor from 127.0.0.1 is answered within a second.
  static bool visitorServed(RunningHost& host) {
    RawConnection visitor(host.host().port(), 1s);
    auto started = std::chrono::steady_clock::now();
    bool served = visitor.send(kRequest) && visitor.receiveResponse().ends_with(kHelloText);
    return served && std::chrono::steady_clock::now() - started < 1s;
  }

  Registry registry;
};

TEST_F(ConnectionSharingTest, ThreeThousandIdleConnectionsLeaveRoomForANewVisitor) {
  if (!allowOpenFiles(8000)) GTEST_SKIP() << "the hard limit of open files is below 8000";
  // 250 connections from each of twelve addresses, within the cap of one address: at the
  // default limit of 1,024 the longest-idle make room; at a limit above them all stay.
  for (size_t limit : {size_t{1024}, size_t{4000}}) {
    HttpHostOptions options;
    options.maxConnections = limit;
    auto host = start(options);
    std::vector<std::unique_ptr<RawConnection>> idle;
    idle.reserve(3000);
    std::vector<std::string> sources;
    sources.reserve(12);
    for (int a = 0; a < 12; ++a) sources.push_back("127.0.0." + std::to_string(10 + a));
    for (int i = 0; i < 3000; ++i) idle.push_back(idleConnection(*host, sources[i % 12].c_str()));
    EXPECT_TRUE(visitorServed(*host)) << "limit " << limit;
    // The newest idle connection still serves; the oldest was closed only when room was needed.
    ASSERT_TRUE(idle.back()->send(kRequest));
    EXPECT_TRUE(idle.back()->receiveResponse().ends_with(kHelloText)) << "limit " << limit;
    bool oldestOpen =
        idle.front()->send(kRequest) && idle.front()->receiveResponse().ends_with(kHelloText);
    EXPECT_EQ(oldestOpen, limit > 3000) << "limit " << limit;
  }
}

TEST_F(ConnectionSharingTest, OneAddressIsHeldToItsCapAndItsBusyConnectionsAreKept) {
  HttpHostOptions options;
  options.perClientConnections = 3;
  auto host = start(options);
  // Connections are taken in the order they were made; a fresh one is busy from the start (it
  // reads its first head), a kept-alive one idle once its answer is written.
  auto first = idleConnection(*host, "127.0.0.2");
  auto second = idleConnection(*host, "127.0.0.2");
  RawConnection busy(host->host().port(), 1s, "127.0.0.2");
  ASSERT_TRUE(busy.send(kHeadStart));  // in the middle of its head
  settle(*host, 2);

  // A fourth connection of the address takes the place of its longest-idle one.
  auto fourth = idleConnection(*host, "127.0.0.2");
  EXPECT_TRUE(first->closedByServer());
  ASSERT_TRUE(second->send(kRequest));
  EXPECT_TRUE(second->receiveResponse().ends_with(kHelloText));

  // Three busy connections of another address: a fourth is closed without an answer, while
  // others are served, and the busy ones are kept and get their answers.
  std::vector<std::unique_ptr<RawConnection>> heads;
  for (int i = 0; i < 3; ++i) {
    heads.push_back(std::make_unique<RawConnection>(host->host().port(), 1s, "127.0.0.3"));
    ASSERT_TRUE(heads.back()->send(kHeadStart));
  }
  RawConnection refused(host->host().port(), 1s, "127.0.0.3");
  refused.send(kRequest);
  EXPECT_EQ(refused.receiveResponse(), "");
  EXPECT_TRUE(visitorServed(*host));
  EXPECT_TRUE(host->logged({"connection refused: 127.0.0.3"}));
  std::vector<RawConnection*> kept{&busy};
  for (auto& connection : heads) kept.push_back(connection.get());
  for (RawConnection* connection : kept) {
    ASSERT_TRUE(connection->send("\r\n"));
    EXPECT_TRUE(connection->receiveResponse().ends_with(kHelloText));
  }
}

TEST_F(ConnectionSharingTest, SlowHeadsOfOneAddressDoNotShutOthersOut) {
  if (!allowOpenFiles(4000)) GTEST_SKIP() << "the hard limit of open files is below 4000";
  auto host = start({});
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 1100; ++i) {
    slow.push_back(std::make_unique<RawConnection>(host->host().port(), 1s, "127.0.0.2"));
    slow.back()->send(kHeadStart);
  }
  EXPECT_TRUE(visitorServed(*host));
  // The first 256 were taken and still are: each gets its answer once its head is whole.
  for (int i : {0, 100, 255}) {
    ASSERT_TRUE(slow[i]->send("\r\n")) << i;
    EXPECT_TRUE(slow[i]->receiveResponse().ends_with(kHelloText)) << i;
  }
}

TEST_F(ConnectionSharingTest, AFullHostTakesTheWaitingVisitorOnceAConnectionGoesIdle) {
  HttpHostOptions options;
  options.maxConnections = 2;
  auto host = start(options);
  RawConnection busy1(host->host().port(), 1s, "127.0.0.2");
  RawConnection busy2(host->host().port(), 1s, "127.0.0.3");
  ASSERT_TRUE(busy1.send(kHeadStart));
  ASSERT_TRUE(busy2.send(kHeadStart));
  RawConnection waiting(host->host().port(), 300ms);  // in the listen backlog
  ASSERT_TRUE(waiting.send(kRequest));
  EXPECT_EQ(waiting.receiveResponse(), "") << "both places are busy";
  ASSERT_TRUE(busy1.send("\r\n"));
  EXPECT_TRUE(busy1.receiveResponse().ends_with(kHelloText));  // busy1 now waits idle
  std::string answer;
  for (int i = 0; i < 10 && answer.empty(); ++i) answer = waiting.receiveResponse();
  EXPECT_TRUE(answer.ends_with(kHelloText)) << "the idle connection made room";
  EXPECT_TRUE(busy1.closedByServer());
  ASSERT_TRUE(busy2.send("\r\n"));
  EXPECT_TRUE(busy2.receiveResponse().ends_with(kHelloText)) << "the busy one was kept";
}

TEST_F(ConnectionSharingTest, ATrustedProxyHasNoCapOfItsOwn) {
  HttpHostOptions options;
  options.perClientConnections = 2;
  options.trustedProxies = {"127.0.0.4"};
  auto host = start(options);
  std::vector<std::unique_ptr<RawConnection>> proxied;
  for (int i = 0; i < 6; ++i) {
    proxied.push_back(std::make_unique<RawConnection>(host->host().port(), 1s, "127.0.0.4"));
    ASSERT_TRUE(proxied.back()->send(kHeadStart));
  }
  for (auto& connection : proxied) {
    ASSERT_TRUE(connection->send("\r\n"));
    EXPECT_TRUE(connection->receiveResponse().ends_with(kHelloText));
  }
}

}  // namespace
}  // namespace orvo
