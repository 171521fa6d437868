// The limits on what one page may cost, through the real component and host: a chart
// statement that runs too long is interrupted and a page that grows too large is cut, both
// ending in the chart's error message, and the host goes on serving.
#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/routes.h"
#include "platform/statement_timeout.h"
#include "platform/text.h"
#include "render/driver_texts.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

class PageLimitsTest : public ::testing::Test {
 protected:
  PageLimitsTest() {
    if (std::string problem = addDemo(inst.folder()); !problem.empty())
      throw std::runtime_error(problem);
  }
  ~PageLimitsTest() override { setStatementTimeout(kDefaultStatementTimeout); }

  // Adds a bar chart over demo.db running `sql`; returns its id.
  std::string addChart(const std::string& sql) {
    inst.exec(
        "INSERT INTO 图表 (标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES ('t', "
        "'provider=sqlite; data source=$path_ky$demo.db', '" +
        sql + "', 0, 0, 300, 200, 1)");
    return inst.scalar("SELECT max(id) FROM 图表");
  }
  std::string chartPage(testing::RunningHost& server, const std::string& id) {
    auto r = server.client().Get("/tu_dll.asp?id_tu=" + id +
                                 "&time1=2026-01-01&time2=2026-12-31&int1=0&int2=0");
    if (!r || r->status != 200) return "no answer";
    return gbkToUtf8(r->body);
  }

  testing::Installation inst;
};

TEST_F(PageLimitsTest, AStatementRunningTooLongIsInterruptedWithTheChartsErrorMessage) {
  setStatementTimeout(300ms);
  std::string endless = addChart(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
      "SELECT x, x FROM c WHERE x < 0");
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  std::string page = chartPage(server, endless);
  EXPECT_TRUE(page.ends_with(std::string(kRunErrorHead) + statementTimeoutText())) << page;
  EXPECT_NE(chartPage(server, "2").find("<v:"), std::string::npos) << "the host serves on";
}

TEST_F(PageLimitsTest, APageGrowingBeyondItsLimitEndsWithTheChartsErrorMessage) {
  // Many rows, each a bar: far more output than the limit allows.
  std::string big = addChart(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
      "SELECT x, x FROM c");
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  options.pageLimit = 64 << 10;
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  std::string page = chartPage(server, big);
  EXPECT_TRUE(page.ends_with(std::string(kRunErrorHead) + "内存不足"))
      << page.substr(page.size() > 200 ? page.size() - 200 : 0);
  EXPECT_LE(page.size(), options.pageLimit + MemResponse::kErrorReserve);
}

}  // namespace
}  // namespace orvo
