// Pooled server connections through the chart pages of the HTTP host: a page takes the idle
// connection of its string, a connection the server killed is replaced without an error page,
// two pages at once never share one, idle ones close after the timeout, a transaction or a
// time limit of one page never reaches the next, and "Pooling=No" connects every page anew.
// Each page's chart names the server session that drew it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/odbc/odbc_pool.h"
#include "platform/statement_timeout.h"
#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

using testing::ChartSite;

// The statements and client scripts that name, kill and look for a server session.
struct SessionProbe {
  std::string statement;        // a chart whose one label is "pid" and the session's id
  std::string slowStatement;    // the same after a wait of 0.4 s
  std::string killScript;       // PID stands for the session's id
  std::string countScript;      // 1 while the session is there, else 0
  std::string inTransaction;    // a chart whose one label is "tx" and 1 inside a transaction
  std::string sleepy;           // the chart of `statement` after a wait of 3 s
};

SessionProbe probeOf(bool postgres) {
  if (postgres) {
    return {"select 'pid' || pg_backend_pid() as label, 1 as amount",
            "select 'pid' || pg_backend_pid() as label, 1 as amount from (select pg_sleep(0.4)) s",
            "select pg_terminate_backend(PID)",
            "select count(*) from pg_stat_activity where pid = PID",
            "select 'tx' || (now() <> statement_timestamp())::int as label, 1 as amount",
            "select 'pid' || pg_backend_pid() as label, 1 as amount from (select pg_sleep(3)) s"};
  }
  return {"select concat('pid', connection_id()) as label, 1 as amount",
          "select concat('pid', connection_id()) as label, 1 as amount from (select sleep(0.4)) s",
          "kill PID",
          "select count(*) from information_schema.processlist where id = PID",
          "select concat('tx', @@in_transaction) as label, 1 as amount",
          "select concat('pid', connection_id()) as label, 1 as amount from (select sleep(3)) s"};
}

std::string withPid(std::string script, const std::string& pid) {
  return script.replace(script.find("PID"), 3, pid);
}

// The session id a chart page names ("" when it drew no chart).
std::string sessionOf(const testing::ChartAnswer& page) {
  if (page.status != 200 || page.body.find("(Zorka)") != std::string::npos) return "";
  size_t at = page.body.find("pid");
  if (at == std::string::npos) return "";
  size_t end = page.body.find_first_not_of("0123456789", at + 3);
  return page.body.substr(at + 3, end - at - 3);
}

class ServerConnectionPool : public testing::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    probe_ = probeOf(isPostgres());
  }
  // The server's count of the session (the client's output without its line break).
  std::string sessionCount(const std::string& pid) const {
    std::string out = server_->sql(withPid(probe_.countScript, pid));
    return out.substr(0, out.find('\n'));
  }

  SessionProbe probe_;
  ChartSite site_;
};

TEST_P(ServerConnectionPool, KilledConnectionIsReplacedOnTheNextPage) {
  const int chart = site_.storeChart(server_->connectionString(), probe_.statement, 1);
  const std::string first = sessionOf(site_.chartPage(chart));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, sessionOf(site_.chartPage(chart))) << "the idle connection is taken again";

  server_->sql(withPid(probe_.killScript, first));
  testing::ChartAnswer next = site_.chartPage(chart);
  const std::string replaced = sessionOf(next);
  EXPECT_FALSE(replaced.empty()) << next.body;
  EXPECT_NE(first, replaced);
  EXPECT_EQ(replaced, sessionOf(site_.chartPage(chart)));
}

TEST_P(ServerConnectionPool, TwoPagesAtOnceNeverShareAConnection) {
  const int chart = site_.storeChart(server_->connectionString(), probe_.slowStatement, 1);
  ASSERT_FALSE(sessionOf(site_.chartPage(chart)).empty());  // one idle connection now
  for (int round = 0; round < 3; ++round) {
    auto one = std::async(std::launch::async, [&] { return sessionOf(site_.chartPage(chart)); });
    auto two = std::async(std::launch::async, [&] { return sessionOf(site_.chartPage(chart)); });
    std::string a = one.get(), b = two.get();
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
    EXPECT_NE(a, b);
  }
}

TEST_P(ServerConnectionPool, IdleConnectionsCloseAfterTheTimeout) {
  const OdbcPoolLimits before = odbcPoolLimits();
  OdbcPoolLimits shorter = before;
  shorter.idleTimeout = std::chrono::milliseconds(300);
  setOdbcPoolLimits(shorter);
  const int chart = site_.storeChart(server_->connectionString(), probe_.statement, 1);
  const std::string pid = sessionOf(site_.chartPage(chart));
  ASSERT_FALSE(pid.empty());
  EXPECT_EQ("1", sessionCount(pid)) << "kept after the page";
  std::string count;
  for (int wait = 0; wait < 50 && (count = sessionCount(pid)) != "0"; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ("0", count) << "closed once idle for longer than the timeout";
  setOdbcPoolLimits(before);
}

TEST_P(ServerConnectionPool, ATransactionLeftOpenIsRolledBackBeforeTheNextPage) {
  const int begin = site_.storeChart(server_->connectionString(), "begin", 1);
  const int probe = site_.storeChart(server_->connectionString(), probe_.inTransaction, 1);
  site_.chartPage(begin);  // the pool hands out the connection given back last
  testing::ChartAnswer next = site_.chartPage(probe);
  EXPECT_NE(std::string::npos, next.body.find("tx0")) << next.body;
  EXPECT_EQ(std::string::npos, next.body.find("tx1")) << next.body;
}

// The connection keeps its statement handle between pages: a limit changed meanwhile holds.
TEST_P(ServerConnectionPool, ATimeLimitChangedBetweenPagesHoldsOnTheKeptConnection) {
  if (!isPostgres()) GTEST_SKIP() << "MariaDB's ODBC driver runs statements without a time limit";
  const int chart = site_.storeChart(server_->connectionString(), probe_.statement, 1);
  const int sleepy = site_.storeChart(server_->connectionString(), probe_.sleepy, 1);
  const std::string pid = sessionOf(site_.chartPage(chart));
  ASSERT_FALSE(pid.empty());
  setStatementTimeout(std::chrono::seconds(1));
  testing::ChartAnswer interrupted = site_.chartPage(sleepy);
  setStatementTimeout(kDefaultStatementTimeout);
  EXPECT_TRUE(sessionOf(interrupted).empty()) << "not interrupted: " << interrupted.body;
  const std::string after = sessionOf(site_.chartPage(chart));
  EXPECT_FALSE(after.empty());
}

TEST_P(ServerConnectionPool, PoolingNoConnectsEveryPageAnew) {
  const int chart =
      site_.storeChart(server_->connectionString() + ";Pooling=No", probe_.statement, 1);
  const std::string first = sessionOf(site_.chartPage(chart));
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, sessionOf(site_.chartPage(chart)));
  EXPECT_EQ("0", sessionCount(first)) << "closed at the end of its page";
}

ORVO_ON_EACH_SERVER(ServerConnectionPool);

}  // namespace
}  // namespace orvo
