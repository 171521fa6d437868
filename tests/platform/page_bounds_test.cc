// The bounds of one page over a real SQLite file: the rows a statement may return, what the rows
// hold against the page's bytes, SQLite's own limits (the longest value, the heap), the page's
// deadline on a statement that would never end, and the page text beside what was read.
#include "platform/page_bounds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/data.h"
#include "platform/error.h"
#include "platform/page_objects.h"
#include "platform/sqlite/sqlite_engine.h"
#include "platform/statement_timeout.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

// Rows 1..n of one text column and one number column.
std::string rowsStatement(int n) {
  // The seed row is there whatever n is, so an n below 1 still gives one row. For n = 3 the
  // recursion adds 2 from 1 and 3 from 2, then stops because 3 < 3 is false.
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
         std::to_string(n) + ") SELECT 'label ' || x, x FROM c";
}

// The recursion has no end condition and x starts at 1, so the outer WHERE matches no row. With
// nothing returned, neither the row limit nor a charge for rows can end the statement, which
// leaves the time limits.
constexpr std::string_view kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c WHERE x < 0";

class PageBoundsTest : public ::testing::Test {
 protected:
  PageBoundsTest() {
    testing::createSqliteDatabase(dir_.file("data.db"), "CREATE TABLE t(x);");
    connection_->setConnectionString("provider=sqlite; data source=" + dir_.file("data.db"));
    connection_->open();
  }
  // The row limit and the timeout are set through free functions, not on the connection, so a
  // test's values would otherwise carry over into the next one.
  ~PageBoundsTest() override {
    setStatementRowLimit(kDefaultStatementRows);
    setStatementTimeout(kDefaultStatementTimeout);
  }

  // Runs `sql` within `bounds` (as the page runner makes them current); "" when it ran, else
  // the error's number and description.
  std::string run(std::string_view sql, PageBounds* bounds) {
    // Bounds apply only while this object lives, so one connection can serve a bounded page and
    // then an unbounded one. A null pointer runs the statement outside a page.
    CurrentPageBounds current(bounds);
    try {
      Recordset rows;
      rows.open(sql, connection_);
      return "";
    } catch (const ScriptError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
  }

  // Members are destroyed in reverse order: the connection goes before the folder that holds its
  // database file.
  testing::TempDir dir_;
  std::shared_ptr<Connection> connection_ = std::make_shared<Connection>();
};

TEST_F(PageBoundsTest, AStatementReturningMoreThanTheRowLimitFails) {
  const std::string beyond = std::to_string(errc::kEngine) +
                             " The statement returned more than 5 rows; at most 5 are read.";
  struct Case {
    size_t limit;
    int rows;
    std::string outcome;
  } cases[] = {
      {5, 5, ""}, {5, 6, beyond}, {5, 1000, beyond}, {0, 200000, ""},  // no limit
  };
  for (const Case& c : cases) {
    setStatementRowLimit(c.limit);
    EXPECT_EQ(c.outcome, run(rowsStatement(c.rows), nullptr)) << c.limit << " " << c.rows;
    // No limit is set on this page, so the row limit alone must give the same outcome as without a
    // page.
    PageBounds page;
    EXPECT_EQ(c.outcome, run(rowsStatement(c.rows), &page)) << "in a page";
  }
}

TEST_F(PageBoundsTest, RowsReadCountAgainstThePagesBytesAndThePageKeepsRoomForItsMessage) {
  setStatementRowLimit(0);
  PageBounds page;
  page.limitBytes(1 << 20);
  EXPECT_EQ("", run(rowsStatement(1000), &page));
  const size_t afterSmall = page.charged();
  // 1000 rows of 2 cells must be charged at least 2000 Variants. The recordset is already gone
  // when run() returns, so the charge outlives it.
  EXPECT_GT(afterSmall, size_t{1000} * 2 * sizeof(Variant) - 1) << "every cell is counted";
  EXPECT_EQ("7 内存不足", run(rowsStatement(100000), &page));
  EXPECT_LE(page.charged(), page.byteLimit()) << "a refused charge counts nothing";
  EXPECT_TRUE(page.exceeded());

  // The page's text shares the limit; on the error path its message still fits.
  PageResponse response;
  response.bound(&page);
  // The first write exceeds even the reserve and must leave nothing in the body. The second goes
  // 100 bytes past the room left and fits, and the body then holds exactly that text.
  const size_t room = page.byteLimit() - page.charged();
  EXPECT_THROW(response.write(std::string(room + PageResponse::kErrorReserve + 1, 'x')),
               ScriptError);
  response.write(std::string(room + 100, 'x'));
  EXPECT_EQ(room + 100, response.body().size());
}

TEST_F(PageBoundsTest, NoValueMayGrowLongerThanThePagesByteLimit) {
  // The result is one small row, so charging rows would not refuse it. The 3,000,000-byte
  // intermediate value is what exceeds the limit of 1,048,576.
  const std::string longText = "SELECT length(zeroblob(3000000)), 1";
  PageBounds page;
  page.limitBytes(1 << 20);
  EXPECT_EQ(std::to_string(errc::kEngine) + " string or blob too big", run(longText, &page));
  PageBounds unbounded;
  EXPECT_EQ("", run(longText, &unbounded));
  EXPECT_EQ("", run(longText, nullptr)) << "the connection keeps no limit of an earlier page";
}

TEST_F(PageBoundsTest, SqlitesHeapLimitFailsAStatementAsOutOfMemoryAndThenLetsItRun) {
  // Each hex text has 1000 characters, so the 20000 joined ones need about 20 MB against a heap
  // limit of 8 MiB, while only a length is returned.
  const std::string hungry =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
      "SELECT length(group_concat(hex(randomblob(500)))) FROM c";
  setSqliteHeapLimit(size_t{8} << 20);
  EXPECT_EQ(std::to_string(errc::kEngine) + " out of memory", run(hungry, nullptr));
  setSqliteHeapLimit(0);
  EXPECT_EQ("", run(hungry, nullptr));
}

TEST_F(PageBoundsTest, ThePagesDeadlineInterruptsAStatementWithoutATimeLimitOfItsOwn) {
  setStatementTimeout(0ms);
  PageBounds page;
  page.limitTime(300ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(
      std::to_string(kPageTimedOut) + " The page ran longer than 0.3 seconds and was stopped.",
      run(kEndless, &page));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(page.exceeded());
  // A page past its deadline runs nothing more for long.
  EXPECT_EQ(
      std::to_string(kPageTimedOut) + " The page ran longer than 0.3 seconds and was stopped.",
      run(kEndless, &page));
}

TEST_F(PageBoundsTest, TheEarlierOfTheStatementLimitAndThePageDeadlineGivesTheMessage) {
  // Both limits would end the statement, so the error number and text show which one did: the
  // engine's, not kPageTimedOut.
  setStatementTimeout(200ms);
  PageBounds page;
  page.limitTime(60s);
  EXPECT_EQ(std::to_string(errc::kEngine) + " " + statementTimeoutText(), run(kEndless, &page));
}

TEST(PageBoundsClock, APageStartedOnAStoppingHostsThreadCountsFromTheStop) {
  // The late page's deadline is stop + 60s, 10 seconds from now. The usual page, limited after the
  // reset, gets about stop + 110s, hence the check against stop + 100s.
  const auto stop = PageBounds::Clock::now() - 50s;
  countPageTimeFrom(stop);
  PageBounds late;
  late.limitTime(60s);
  // Reset before the assertion, which could leave the test early and let the stop time reach later
  // pages.
  countPageTimeFrom(std::nullopt);
  ASSERT_TRUE(late.deadline());
  EXPECT_EQ(stop + 60s, *late.deadline());
  PageBounds usual;
  usual.limitTime(60s);
  EXPECT_GT(*usual.deadline(), stop + 100s);
}

TEST(PageBoundsText, TheDeadlineStopsAPageWhileItWritesAndItsMessageStillGoesOut) {
  PageBounds page;
  // With a start one second ago and a limit of 1 ms, the deadline has passed before the first
  // write.
  page.limitTime(1ms, PageBounds::Clock::now() - 1s);
  PageResponse response;
  response.bound(&page);
  const std::string piece(1024, 'x');
  bool stopped = false;
  // The loop offers at most 1 MiB, so a deadline that is never noticed fails the test instead of
  // hanging it.
  for (int i = 0; i < 1024 && !stopped; ++i) {
    try {
      response.write(piece);
    } catch (const ScriptError& e) {
      EXPECT_EQ(kPageTimedOut, e.number());
      stopped = true;
    }
  }
  EXPECT_TRUE(stopped);
  EXPECT_LE(response.body().size(), size_t{64} << 10) << "looked at every 64 KiB of text";
  response.write("the error message");  // the error path writes on
}

}  // namespace
}  // namespace orvo
