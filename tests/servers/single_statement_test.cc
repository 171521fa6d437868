// One statement per chart on a server: a second statement after the first is refused before
// anything runs, also where only the server's own reading of the text shows it (PostgreSQL's
// dollar quotes and nested comments, MariaDB's executable comments), and a single statement
// that holds a ";" in the server's own quotes runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

using testing::ChartSite;

constexpr char kRefusal[] =
    "<br>(Zorka)发生错误,错误描述:<br>Characters found after end of SQL statement.";

struct StatementCase {
  const char* server;  // "" for both
  std::string statement;  // TRACE stands for the second statement
  bool refused;
};

const StatementCase kStatements[] = {
    {"", "select label, amount from points; TRACE", true},
    {"", "select label, amount from points where label <> ';' -- ;", false},
    {testing::kPostgres, "select $$'$$ as label, 1 as amount; TRACE; --'", true},
    {testing::kPostgres, "select $x$ $$ ' $x$ as label, 1 as amount; TRACE; --'", true},
    {testing::kPostgres, "select 'a' as label, 1 as amount /* /* */ ' */; TRACE; -- '", true},
    {testing::kPostgres, "select $q$;$q$ as label, 1 as amount /* /* ; */ ; */", false},
    {testing::kMariadb, "select 'a' as label, 1 as amount /*! ; TRACE */", true},
    {testing::kMariadb, "select 'a' as label, 1 as amount /*M! ; TRACE */", true},
};

// A second statement that leaves a trace, and the query that reads the trace.
struct Trace {
  std::string statement, probe;
};

Trace traceOf(bool postgres) {
  if (postgres) {
    return {"comment on table points is 'second'",
            "select coalesce(obj_description('points'::regclass), 'none')"};
  }
  return {"replace into points values ('second', 3)",
          "select coalesce(max(label), 'none') from points where label = 'second'"};
}

std::string withTrace(std::string statement, const std::string& trace) {
  for (size_t at; (at = statement.find("TRACE")) != std::string::npos;) {
    statement.replace(at, 5, trace);
  }
  return statement;
}

class ServerSingleStatement : public testing::ServerTest {};

TEST_P(ServerSingleStatement, SecondStatementIsRefusedBeforeAnythingRuns) {
  ASSERT_NO_FATAL_FAILURE(serverSql(
      "drop table if exists points; create table points (label varchar(9), amount integer);"
      "insert into points values ('一', 1), ('二', 2);"));
  const Trace trace = traceOf(isPostgres());
  ChartSite site;
  for (const StatementCase& c : kStatements) {
    if (*c.server && GetParam() != c.server) continue;
    const std::string statement = withTrace(c.statement, trace.statement);
    SCOPED_TRACE(statement);
    testing::ChartAnswer page =
        site.chartPage(site.storeChart(server_->connectionString(), statement, 1));
    EXPECT_EQ(200, page.status);
    if (c.refused) {
      EXPECT_EQ(kRefusal, page.body);
    } else {
      EXPECT_NE(std::string::npos, page.body.find("</html>")) << page.body;
      EXPECT_EQ(std::string::npos, page.body.find("(Zorka)")) << page.body;
    }
    EXPECT_EQ("none\n", server_->sql(trace.probe));
  }
}

ORVO_ON_EACH_SERVER(ServerSingleStatement);

}  // namespace
}  // namespace orvo
