// The limits on what one page may cost, through the real component and host: a chart
// statement that runs too long is interrupted, a page that grows too large is cut, a page past
// its deadline is stopped, each ending in the chart's error message (the images in their 422
// text), and the host goes on serving; a stopping host ends its pages within their time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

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
    registerSiteObjects(site, inst.folder());
  }
  ~PageLimitsTest() override {
    setStatementTimeout(kDefaultStatementTimeout);
    setStatementRowLimit(kDefaultStatementRows);
  }

  // Adds a bar chart over demo.db running `sql`; returns its id.
  std::string addChart(const std::string& sql) {
    inst.exec(
        "INSERT INTO 图表 (标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES ('t', "
        "'provider=sqlite; data source=$path_ky$demo.db', '" +
        replaceAll(sql, "'", "''") + "', 0, 0, 300, 200, 1)");
    return inst.scalar("SELECT max(id) FROM 图表");
  }
  std::string chartPage(testing::RunningHost& server, const std::string& id) {
    auto r = server.client().Get("/tu_dll.asp?id_tu=" + id +
                                 "&time1=2026-01-01&time2=2026-12-31&int1=0&int2=0");
    if (!r || r->status != 200) return "no answer";
    return gbkToUtf8(r->body);
  }
  // "STATUS CONTENT-TYPE BODY" of an image address of chart `id`.
  std::string image(testing::RunningHost& server, const std::string& path, const std::string& id) {
    auto r = server.client().Get(path + "?id_tu=" + id + "&time1=2026-01-01&time2=2026-12-31");
    if (!r) return "no answer";
    return std::to_string(r->status) + " " + r->get_header_value("Content-Type") + " " + r->body;
  }
  HttpHostOptions hostOptions() {
    HttpHostOptions options;
    options.installationFolder = inst.folder();
    return options;
  }

  testing::Installation inst;
  Registry site;  // the chart page and the image addresses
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
  EXPECT_LE(page.size(), options.pageLimit + PageResponse::kErrorReserve);
}

// Rows 1..n as a label and a value.
std::string rowsStatement(int n) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
         std::to_string(n) + ") SELECT 'row ' || x, x FROM c";
}

constexpr std::string_view kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
    "SELECT x, x FROM c WHERE x < 0";

TEST_F(PageLimitsTest, EveryBoundEndsThePageInTheChartsMessageAndTheImagesIn422Text) {
  const std::string rows = addChart(rowsStatement(1000));
  const std::string many = addChart(rowsStatement(20000));
  const std::string drawnLarge = addChart(rowsStatement(2000));
  struct Case {
    std::string name, chart;
    size_t rowLimit, pageLimit;
    std::string text;
    std::vector<std::string> refusedImages;  // the others answer 200
  } cases[] = {
      {"rows beyond max_rows",
       rows,
       100,
       64 << 20,
       "The statement returned more than 100 rows; at most 100 are read.",
       {"/chart.svg", "/chart.png", "/chart.csv"}},
      {"rows beyond the page's bytes",
       many,
       0,
       256 << 10,
       "内存不足",
       {"/chart.svg", "/chart.png", "/chart.csv"}},
      // The rows and tables fit, the drawing does not (an SVG of 1,000,000 rows was a 500);
      // the rows as CSV fit.
      {"a drawing beyond the page's bytes",
       drawnLarge,
       0,
       1 << 20,
       "内存不足",
       {"/chart.svg", "/chart.png"}},
  };
  for (const Case& c : cases) {
    setStatementRowLimit(c.rowLimit);
    HttpHostOptions options = hostOptions();
    options.pageLimit = c.pageLimit;
    testing::RunningHost server(site, hostRoutes(), options);
    std::string page = chartPage(server, c.chart);
    EXPECT_TRUE(page.ends_with(std::string(kRunErrorHead) + c.text))
        << c.name << ": " << page.substr(page.size() > 200 ? page.size() - 200 : 0);
    for (const char* path : {"/chart.svg", "/chart.png", "/chart.csv"}) {
      const bool refused =
          std::find(c.refusedImages.begin(), c.refusedImages.end(), path) != c.refusedImages.end();
      std::string answer = image(server, path, c.chart);
      if (refused) {
        EXPECT_EQ("422 text/plain; charset=utf-8 " + c.text, answer) << c.name << " " << path;
      } else {
        EXPECT_TRUE(answer.starts_with("200 ")) << c.name << " " << path;
      }
    }
  }
}

TEST_F(PageLimitsTest, ThePagesDeadlineStopsAStatementThatHasNoTimeLimitOfItsOwn) {
  setStatementTimeout(0ms);
  std::string endless = addChart(std::string(kEndless));
  HttpHostOptions options = hostOptions();
  options.pageTimeout = 300ms;
  testing::RunningHost server(site, hostRoutes(), options);
  const std::string text = "The page ran longer than 0.3 seconds and was stopped.";
  std::string page = chartPage(server, endless);
  EXPECT_TRUE(page.ends_with(std::string(kRunErrorHead) + text)) << page;
  for (const char* path : {"/chart.svg", "/chart.png", "/chart.csv"}) {
    EXPECT_EQ("422 text/plain; charset=utf-8 " + text, image(server, path, endless)) << path;
  }
  EXPECT_NE(chartPage(server, "2").find("<v:"), std::string::npos) << "the host serves on";
}

TEST_F(PageLimitsTest, AStringDoublingStatementEndsWellWithinTheStatementLimit) {
  setStatementTimeout(5s);
  // Each row twice the last: one step of it (a concatenation of hundreds of megabytes) is
  // longer than the statement limit can interrupt; the page's bytes bound the values.
  std::string doubling = addChart(
      "WITH RECURSIVE r(s) AS (SELECT 'x' UNION ALL SELECT s || s FROM r LIMIT 40) "
      "SELECT s, length(s) FROM r");
  testing::RunningHost server(site, hostRoutes(), hostOptions());
  const auto start = std::chrono::steady_clock::now();
  std::string page = chartPage(server, doubling);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_NE(page.find(kRunErrorHead), std::string::npos) << page.substr(0, 300);
}

TEST_F(PageLimitsTest, AStoppingHostEndsTheRunningAndTheWaitingPagesWithinThePageTime) {
  setStatementTimeout(0ms);
  std::string endless = addChart(std::string(kEndless));
  HttpHostOptions options = hostOptions();
  options.threads = 1;
  options.pageTimeout = 2s;
  testing::RunningHost server(site, hostRoutes(), options);
  std::vector<std::string> pages(2);
  std::vector<std::thread> visitors;
  visitors.reserve(pages.size());
  for (std::string& page : pages) {
    visitors.emplace_back([&] { page = chartPage(server, endless); });
  }
  std::this_thread::sleep_for(300ms);  // one page runs, the other waits for the one worker
  const auto stop = std::chrono::steady_clock::now();
  server.stop();
  // The waiting page counts its time from the stop, not from its own start two seconds on.
  EXPECT_LT(std::chrono::steady_clock::now() - stop, 3300ms);
  for (std::thread& visitor : visitors) visitor.join();
  for (const std::string& page : pages) {
    EXPECT_TRUE(page.ends_with("The page ran longer than 2 seconds and was stopped.")) << page;
  }
}

}  // namespace
}  // namespace orvo
