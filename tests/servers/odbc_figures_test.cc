// The ODBC figures of /metrics against real servers: a page's pooled connection counts as busy
// while the page runs and as idle once it is back in the pool, and a statement interrupted at
// the time limit counts as a time-out (the server's own cancellation, as its driver reports it).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/metrics.h"
#include "platform/odbc/odbc_pool.h"
#include "platform/statement_timeout.h"
#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

class ServerOdbcFigures : public testing::ServerTest {
 protected:
  std::string slowStatement() const {
    return isPostgres() ? "select 'a' as label, 1 as amount from (select pg_sleep(0.4)) s"
                        : "select 'a' as label, 1 as amount from (select sleep(0.4)) s";
  }
  testing::ChartSite site_;
};

TEST_P(ServerOdbcFigures, APagesConnectionIsBusyWhileItRunsThenIdle) {
  const int slow = site_.storeChart(server_->connectionString(), slowStatement(), 1);
  const MetricGauge& busy = processMetrics().busyOdbcConnections;
  ASSERT_EQ(busy.value(), 0);
  auto page = std::async(std::launch::async, [&] { return site_.chartPage(slow); });
  bool seenBusy = false;
  for (int i = 0; i < 400 && !seenBusy; ++i) {
    seenBusy = busy.value() == 1;
    if (!seenBusy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(page.get().status, 200);
  EXPECT_TRUE(seenBusy);
  EXPECT_EQ(busy.value(), 0);
  EXPECT_GE(idleConnectionCount(), 1u);
}

TEST_P(ServerOdbcFigures, AStatementInterruptedAtTheLimitCountsAsATimeout) {
  if (!isPostgres()) GTEST_SKIP() << "MariaDB's ODBC driver runs statements without a time limit";
  const std::string sleepy = "select 'a' as label, 1 as amount from (select pg_sleep(3)) s";
  const int chart = site_.storeChart(server_->connectionString(), sleepy, 1);
  const int quick =
      site_.storeChart(server_->connectionString(), "select 'a' as label, 1 as amount", 1);
  const uint64_t before = processMetrics().statementTimeouts.value();
  setStatementTimeout(std::chrono::seconds(1));
  testing::ChartAnswer interrupted = site_.chartPage(chart);
  testing::ChartAnswer plain = site_.chartPage(quick);
  setStatementTimeout(kDefaultStatementTimeout);
  EXPECT_NE(interrupted.body.find("(Zorka)"), std::string::npos) << interrupted.body;
  EXPECT_EQ(plain.body.find("(Zorka)"), std::string::npos) << plain.body;
  EXPECT_EQ(processMetrics().statementTimeouts.value() - before, 1u);
}

ORVO_ON_EACH_SERVER(ServerOdbcFigures);

}  // namespace
}  // namespace orvo
