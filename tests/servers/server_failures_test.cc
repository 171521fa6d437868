// A server that is down, a wrong password and an unknown database: each chart page ends
// normally with the chart's error message carrying the driver's text, and the host goes on
// serving the next chart.
#include <gtest/gtest.h>

#include <string>

#include "tests/servers/chart_site.h"
#include "tests/servers/server_fixture.h"
#include "tests/support/child_process.h"

namespace orvo {
namespace {

using testing::ChartSite;

constexpr char kErrorMessage[] = "<br>(Zorka)发生错误,错误描述:<br>";
constexpr char kStatement[] = "select label, amount from points order by amount";

struct FailureCase {
  const char* what;
  const char* postgresText;  // a part of the driver's message
  const char* mariadbText;
};

const FailureCase kFailures[] = {
    {"server down", "Connection refused", "Can't connect to server on '127.0.0.1'"},
    {"wrong password", "password authentication failed for user \"orvo\"",
     "Access denied for user 'orvo'@'127.0.0.1'"},
    {"unknown database", "database \"nope\" does not exist", "Unknown database 'nope'"},
};

// The connection string of a failure case: the server's string with one part changed.
std::string failingString(const testing::DatabaseServer& server, const std::string& what) {
  std::string good = server.connectionString();
  if (what == "wrong password") return server.connectionString("charts", "guess");
  if (what == "unknown database") return server.connectionString("nope", testing::kServerPassword);
  const std::string port = "Port=" + std::to_string(server.port());
  return good.replace(good.find(port), port.size(),
                      "Port=" + std::to_string(testing::freeLocalPort()));
}

class ServerFailures : public testing::ServerTest {};

TEST_P(ServerFailures, EndTheChartWithTheDriversMessageAndTheHostServesOn) {
  ASSERT_NO_FATAL_FAILURE(serverSql(
      "drop table if exists points; create table points (label varchar(9), amount integer);"
      "insert into points values ('一', 1), ('二', 2);"));
  ChartSite site;
  const int good = site.storeChart(server_->connectionString(), kStatement, 1);
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.what);
    testing::ChartAnswer page =
        site.chartPage(site.storeChart(failingString(*server_, c.what), kStatement, 1));
    EXPECT_EQ(200, page.status);
    EXPECT_EQ(0u, page.body.find(kErrorMessage)) << page.body;
    EXPECT_NE(std::string::npos, page.body.find(isPostgres() ? c.postgresText : c.mariadbText))
        << page.body;

    testing::ChartAnswer next = site.chartPage(good);
    EXPECT_EQ(200, next.status);
    EXPECT_NE(std::string::npos, next.body.find("</html>")) << next.body;
    EXPECT_EQ(std::string::npos, next.body.find(kErrorMessage)) << next.body;
  }
}

ORVO_ON_EACH_SERVER(ServerFailures);

}  // namespace
}  // namespace orvo
