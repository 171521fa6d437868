// Chart statements on a database server run in a read-only session whenever the forbidden
// words name a writing one: a statement that writes without a listed word fails with the
// server's own message and changes nothing, also after a statement that turned the session
// writable again; an installation whose list forbids nothing writes. The connections are
// pooled, so every page here may run on the connection the page before it used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

using testing::ChartSite;

constexpr char kLimitedList[] = "delete,drop,update";

class ServerReadOnlyStatements : public testing::ServerTest {
 protected:
  void SetUp() override {
    testing::ServerTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(
        serverSql("drop table if exists notes; drop table if exists other;"
                  "create table notes (n integer primary key);"));
  }

  // The server's words for a write in a read-only transaction.
  std::string readOnlyText() const {
    return isPostgres() ? "read-only transaction" : "READ ONLY transaction";
  }
  // Statements that write and hold no word of kLimitedList.
  std::vector<std::string> writes() const {
    if (isPostgres()) {
      return {"insert into notes values (1)", "comment on table notes is 'changed'",
              "create table other (a integer)"};
    }
    return {"insert into notes values (1)", "replace into notes values (2)",
            "create table other (a integer)"};
  }
  // What the writes change.
  std::string state() const {
    return server_->sql(isPostgres()
                            ? "select count(*), coalesce(obj_description('notes'::regclass), "
                              "'-'), to_regclass('other') is null from notes"
                            : "select count(*), (select count(*) from information_schema.tables "
                              "where table_name = 'other') from notes");
  }
  // Turns the session writable again, for itself.
  std::string writableAgain() const {
    return isPostgres() ? "set default_transaction_read_only = off"
                        : "set session transaction read write";
  }

  ChartSite site_;
};

TEST_P(ServerReadOnlyStatements, AWriteFailsWithTheServersMessageAndChangesNothing) {
  site_.setForbiddenWords(kLimitedList);
  const std::string before = state();
  const int reopen = site_.storeChart(server_->connectionString(), writableAgain(), 1);
  for (const std::string& sql : writes()) {
    SCOPED_TRACE(sql);
    const int chart = site_.storeChart(server_->connectionString(), sql, 1);
    for (int round = 0; round < 2; ++round) {
      testing::ChartAnswer page = site_.chartPage(chart);
      EXPECT_EQ(200, page.status);
      EXPECT_TRUE(page.body.starts_with("<br>(Zorka)发生错误,错误描述:<br>")) << page.body;
      EXPECT_NE(std::string::npos, page.body.find(readOnlyText())) << page.body;
      testing::ChartAnswer csv = site_.chartAt("/chart.csv", chart, "");
      EXPECT_EQ(422, csv.status);
      EXPECT_NE(std::string::npos, csv.body.find(readOnlyText())) << csv.body;
      site_.chartPage(reopen);  // the next page may get this page's connection
    }
  }
  EXPECT_EQ(before, state());
}

TEST_P(ServerReadOnlyStatements, AListThatForbidsNothingWritesAndTheNextPageIsReadOnlyAgain) {
  const int insert =
      site_.storeChart(server_->connectionString(), "insert into notes values (7)", 1);
  const int another =
      site_.storeChart(server_->connectionString(), "insert into notes values (8)", 1);
  site_.setForbiddenWords("");
  site_.chartPage(insert);
  EXPECT_TRUE(server_->sql("select count(*) from notes").starts_with("1")) << "the insert ran";
  site_.setForbiddenWords(kLimitedList);
  testing::ChartAnswer page = site_.chartPage(another);
  EXPECT_NE(std::string::npos, page.body.find(readOnlyText())) << page.body;
  EXPECT_TRUE(server_->sql("select count(*) from notes").starts_with("1"));
}

ORVO_ON_EACH_SERVER(ServerReadOnlyStatements);

}  // namespace
}  // namespace orvo
