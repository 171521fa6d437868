// Which shared libraries a whole orvo-graph process loads: cairo only when a PNG is drawn (and
// librsvg never: the PNG is drawn without it), unixODBC only when an ODBC data source is
// opened, libsodium only when a password is hashed, none of them for anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::Installation;

// The dynamic loader's trace of the files a process opens names each one as "file=NAME".
bool loads(const std::string& trace, const std::string& soname) {
  return trace.find("file=" + soname + " ") != std::string::npos;
}

TEST(LibraryLoading, ImageOdbcAndHashLibrariesComeOnlyWithTheirFirstUse) {
  Installation inst;
  inst.exec("CREATE TABLE sales (month TEXT, amount NUMERIC);"
            "INSERT INTO sales VALUES ('一月', 10), ('二月', 25);",
            "data.db");
  inst.exec("INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES "
            "(1, 'T', 'provider=sqlite; data source=$path_ky$data.db', "
            "'select month, amount from sales', 10, 20, 300, 200, 1), "
            "(2, 'T', 'Driver=/nonexistent/libnothing.so;Database=x', "
            "'select month, amount from sales', 10, 20, 300, 200, 1)");
  const std::string program = ORVO_PROGRAM;
  // The chart's time tags are read as dates, so a render gives both.
  const std::vector<std::string> dates = {"--time1", "2026-01-01", "--time2", "2026-12-31"};
  const struct {
    std::vector<std::string> args;
    bool cairo, odbc, sodium;
  } cases[] = {
      {{"--help"}, false, false, false},
      {{"render", inst.folder(), "1"}, false, false, false},
      {{"render", inst.folder(), "1", "--format", "svg"}, false, false, false},
      {{"render", inst.folder(), "1", "--format", "png"}, true, false, false},
      {{"render", inst.folder(), "2"}, false, true, false},
      {{"passwd", inst.folder()}, false, false, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"env", "LD_DEBUG=files", program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    if (c.args[0] == "render") argv.insert(argv.end(), dates.begin(), dates.end());
    const std::string trace = testing::runProgram(argv, inst.dir().file("trace.log")).output;
    const std::string what = c.args.back();
    ASSERT_TRUE(loads(trace, "libsqlite3.so.0")) << what << ": no loader trace\n" << trace;
    EXPECT_FALSE(loads(trace, "librsvg-2.so.2")) << what;
    EXPECT_EQ(loads(trace, "libcairo.so.2"), c.cairo) << what;
    EXPECT_EQ(loads(trace, "libodbc.so.2"), c.odbc) << what;
    EXPECT_EQ(loads(trace, "libsodium.so.23"), c.sodium) << what;
  }
}

}  // namespace
}  // namespace orvo
