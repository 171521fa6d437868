// A server whose cairo and unixODBC cannot be loaded: the PNG route and an ODBC chart answer
// with the reason, and the server goes on serving everything else. The libraries are hidden
// from a real `orvo-graph serve` by empty files bound over them in a mount namespace of its
// own (root and util-linux's unshare needed; the test skips itself without them).
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_run.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::Installation;

const std::string kLibraryFolder = "/usr/lib/x86_64-linux-gnu/";
const std::string kDates = "&time1=2026-01-01&time2=2026-12-31";

// The real file behind a soname of the library folder ("" when it is not there).
std::string fileOf(const std::string& soname) {
  std::error_code ec;
  std::filesystem::path file = std::filesystem::canonical(kLibraryFolder + soname, ec);
  return ec ? "" : file.string();
}

// True when a child can be given a mount namespace of its own; `log` takes its output.
bool canHideFiles(const std::string& log) {
  return geteuid() == 0 &&
         testing::runProgram({"unshare", "-m", "--propagation", "private", "true"}, log).ok();
}

class MissingLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cairo_ = fileOf("libcairo.so.2");
    odbc_ = fileOf("libodbc.so.2");
    if (cairo_.empty() || odbc_.empty() || !canHideFiles(inst_.dir().file("unshare.log"))) {
      GTEST_SKIP() << "needs root, unshare and both libraries in " << kLibraryFolder;
    }
    inst_.exec("CREATE TABLE sales (month TEXT, amount NUMERIC);"
               "INSERT INTO sales VALUES ('一月', 10), ('二月', 25);",
               "data.db");
    inst_.exec("INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES "
               "(1, 'T', 'provider=sqlite; data source=$path_ky$data.db', "
               "'select month, amount from sales', 10, 20, 300, 200, 1), "
               "(2, 'T', 'DSN=orvo_no_such_dsn', 'select 1', 10, 20, 300, 200, 1)");
    const std::string empty = inst_.dir().write("empty.so", "");
    port_ = testing::freeLocalPort();
    const std::string script = "mount --bind " + empty + " " + cairo_ + " && mount --bind " +
                               empty + " " + odbc_ + " && exec \"$0\" serve \"$1\" --listen " +
                               "127.0.0.1:" + std::to_string(port_) + " --charset utf-8";
    pid_ = testing::spawnProgram({"unshare", "-m", "--propagation", "private", "sh", "-c",
                                  script, ORVO_PROGRAM, inst_.folder()},
                                 inst_.dir().file("serve.log"));
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(waitUntilServing()) << testing::readFile(inst_.dir().file("serve.log"));
  }
  void TearDown() override { testing::stopProgram(pid_, std::chrono::seconds(5)); }

  bool waitUntilServing() {
    for (int i = 0; i < 500; ++i) {
      if (client().Get("/chart.svg?id_tu=1" + kDates)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
  }

  Installation inst_;
  std::string cairo_, odbc_;
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST_F(MissingLibraryTest, RequestsThatNeedThemFailWithTheReasonAndTheServerGoesOn) {
  const std::string pngReason =
      "画 PNG 图片要用 libcairo.so.2（Debian 软件包 libcairo2），它无法载入 (";
  const std::string odbcReason =
      "未找到提供程序。ODBC 数据源要用 unixODBC 的 libodbc.so.2（Debian 软件包 libodbc2），"
      "它无法载入 (";
  httplib::Client c = client();
  // Twice each: the second use meets the same error, not a half-loaded library.
  for (int round = 0; round < 2; ++round) {
    auto png = c.Get("/chart.png?id_tu=1" + kDates);
    ASSERT_TRUE(png) << round;
    EXPECT_EQ(png->status, 422);
    EXPECT_EQ(png->body.rfind(pngReason, 0), 0u) << png->body;
    // The loader's own reason follows in the parentheses.
    EXPECT_NE(png->body.find("libcairo.so.2: ", pngReason.size()), std::string::npos);
    EXPECT_TRUE(png->body.ends_with(")")) << png->body;

    auto page = c.Get("/tu_dll.asp?id_tu=2" + kDates);
    ASSERT_TRUE(page) << round;
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("错误描述:<br>" + odbcReason), std::string::npos) << page->body;

    auto svg = c.Get("/chart.svg?id_tu=1" + kDates);
    ASSERT_TRUE(svg) << round;
    EXPECT_EQ(svg->status, 200);
    EXPECT_NE(svg->body.find("<svg"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvo
