// A chart of 1,000,000 rows served by a real `orvo-graph serve` process as page, SVG, PNG and
// CSV: every answer comes within the page's time with its bounded outcome (the rows, the bytes
// or the time of the page, as system.ini sets them), the server's resident memory stays under
// 1 GB and falls back under 100 MB after; and SIGTERM during a page that would never end ends
// the server within the page's time.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/serve_command.h"
#include "app/settings_file.h"
#include "platform/text.h"
#include "render/driver_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/command_run.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The address sanitizer's allocator keeps freed memory in quarantine and ignores glibc's
// thresholds, so what the server gives back is measured only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::string_view kQuery = "?id_tu=1&time1=2026-01-01&time2=2026-12-31";

// Rows 1..n as a label and a value.
std::string rowsStatementOf(int n) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
         std::to_string(n) + ") SELECT 'row ' || x, x FROM c";
}

// `orvo-graph serve` on a free port of 127.0.0.1, stopped (SIGKILL at the latest) at the end.
class ServeProcess {
 public:
  explicit ServeProcess(const testing::Installation& inst)
      : port_(testing::freeLocalPort()), log_(inst.dir().file("serve.log")) {
    pid_ = testing::spawnProgram({ORVO_PROGRAM, "serve", inst.folder(), "--listen",
                                  "127.0.0.1:" + std::to_string(port_), "--threads", "4"},
                                 log_);
    for (int i = 0; i < 200 && !client().Get("/bg1.gif"); ++i) std::this_thread::sleep_for(25ms);
  }
  ~ServeProcess() {
    if (pid_ > 0) testing::stopProgram(pid_, 5s);
  }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(60);
    return client;
  }
  // A value in kB of the process's /proc status ("VmHWM", "VmRSS"); 0 when unreadable.
  long memoryKb(const std::string& key) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with(key + ":")) return std::stol(line.substr(key.size() + 1));
    }
    return 0;
  }
  // Sends SIGTERM; the exit status once the process ended within `limit`, else -1.
  int terminate(std::chrono::milliseconds limit) {
    kill(pid_, SIGTERM);
    for (auto start = Clock::now(); Clock::now() - start < limit;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  std::string log() const { return testing::readFile(log_); }

 private:
  int port_;
  std::string log_;
  pid_t pid_ = -1;
};

// What one address answered: status, media type, body (a page in UTF-8), and how long it took.
struct Answer {
  int status = 0;
  std::string type, body;
  Clock::duration took{};
};

Answer fetch(const ServeProcess& server, const std::string& path) {
  const auto start = Clock::now();
  auto r = server.client().Get(path + std::string(kQuery));
  Answer answer;
  answer.took = Clock::now() - start;
  if (!r) return answer;
  answer.status = r->status;
  answer.type = r->get_header_value("Content-Type");
  answer.body = answer.type.starts_with("text/html") ? gbkToUtf8(r->body) : r->body;
  return answer;
}

class BoundedServeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inst_ = new testing::Installation;
    inst_->exec(
        "CREATE TABLE big(label TEXT, v INTEGER);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
        "INSERT INTO big SELECT 'label ' || x, x % 1000 FROM c;",
        "data.db");
  }
  static void TearDownTestSuite() { delete inst_; }

  // Chart 1 runs `sql` on data.db as a bar chart.
  void setChart(const std::string& sql) {
    inst_->exec(
        "DELETE FROM 图表; INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) "
        "VALUES (1, 'big', 'provider=sqlite; data source=$path_ky$data.db', '" +
        replaceAll(sql, "'", "''") + "', 0, 0, 600, 400, 1)");
  }
  // system.ini of the installation with `settings` set (key, value).
  void configure(const std::vector<std::pair<std::string, std::string>>& settings) {
    const std::string path = inst_->dir().file("system.ini");
    std::string content = testing::readFile(path);
    for (const auto& [key, value] : settings) content = withSettingValue(content, key, value);
    ASSERT_EQ("", replaceFile(path, content));
  }

  static testing::Installation* inst_;
};

testing::Installation* BoundedServeTest::inst_ = nullptr;

TEST_F(BoundedServeTest, AMillionRowChartIsAnsweredWithinItsBoundsAsPageSvgPngAndCsv) {
  setChart("SELECT label, v FROM big");
  const std::string rowsText =
      "The statement returned more than 100000 rows; at most 100000 are read.";
  const std::string timeText = "The page ran longer than 1 seconds and was stopped.";
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> outcomes;  // the description, or "200" for an answer that fit
  } cases[] = {
      {"the default row limit", {}, {rowsText}},
      {"the default page bytes", {{"max_rows", "0"}}, {"内存不足"}},
      // Whichever comes first: reading and drawing stop at the deadline or at the bytes.
      {"the page's time, drawing included",
       {{"max_rows", "0"}, {"page_mb", "200"}, {"page_seconds", "1"}},
       {timeText, "内存不足", "200"}},
  };
  for (const Case& c : cases) {
    configure({{"max_rows", ""}, {"page_mb", ""}, {"page_seconds", ""}});
    configure(c.settings);
    ServeProcess server(*inst_);
    const auto bounded = [&](const Answer& a, const std::string& path) {
      const size_t message = a.body.rfind(kRunErrorHead);
      const std::string text =
          message == std::string::npos ? "" : a.body.substr(message + kRunErrorHead.size());
      bool expected = false;
      for (const std::string& outcome : c.outcomes) {
        if (outcome == "200") {
          expected = expected || (a.status == 200 && !a.type.starts_with("text/html"));
        } else {
          expected = expected ||
                     (a.type.starts_with("text/html") ? a.status == 200 && text.starts_with(outcome)
                                                      : a.status == 422 && a.body == outcome);
        }
      }
      EXPECT_TRUE(expected) << c.name << " " << path << ": " << a.status << " "
                            << a.body.substr(0, 200);
      EXPECT_LT(a.took, 10s) << c.name << " " << path;
    };
    for (const char* path : {"/tu_dll.asp", "/chart.svg", "/chart.png", "/chart.csv"}) {
      bounded(fetch(server, path), path);
    }
    // Three at once, as one busy intranet asked for them (where the page's bytes are the
    // default).
    const int atOnce = c.settings.size() < 2 ? 3 : 0;
    std::vector<std::future<Answer>> pictures;
    pictures.reserve(atOnce);
    for (int i = 0; i < atOnce; ++i) {
      pictures.push_back(
          std::async(std::launch::async, [&] { return fetch(server, "/chart.png"); }));
    }
    for (auto& picture : pictures) bounded(picture.get(), "/chart.png at once");

    EXPECT_LT(server.memoryKb("VmHWM"), 1024 * 1024) << c.name;
    if (!kSanitized) {
      long resident = server.memoryKb("VmRSS");
      for (int i = 0; i < 100 && resident >= 100L * 1024; ++i) {
        std::this_thread::sleep_for(20ms);
        resident = server.memoryKb("VmRSS");
      }
      EXPECT_LT(resident, 100 * 1024) << c.name;
    }
    EXPECT_EQ(0, server.terminate(10s)) << c.name << "\n" << server.log();
  }
}

TEST_F(BoundedServeTest, SigtermDuringAPageThatWouldNeverEndEndsTheServerWithinThePageTime) {
  setChart(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
      "SELECT x, x FROM c WHERE x < 0");
  configure({{"query_seconds", "0"}, {"page_seconds", "2"}});
  ServeProcess server(*inst_);
  auto page = std::async(std::launch::async, [&] { return fetch(server, "/tu_dll.asp"); });
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(0, server.terminate(4s)) << server.log();
  Answer answer = page.get();
  EXPECT_EQ(200, answer.status);
  EXPECT_TRUE(answer.body.ends_with(std::string(kRunErrorHead) +
                                    "The page ran longer than 2 seconds and was stopped."))
      << answer.body;
  configure({{"query_seconds", ""}, {"page_seconds", ""}});
}

TEST_F(BoundedServeTest, TheBoundsAreDescribedAndAValueThatIsNoNumberKeepsTheDefault) {
  testing::CommandResult help = testing::runCommand(serveCommand, {"--help"});
  for (const char* setting : {"query_seconds", "max_rows", "page_mb", "page_seconds"}) {
    EXPECT_NE(help.out.find(setting), std::string::npos) << setting;
  }
  setChart(rowsStatementOf(100001));
  configure({{"max_rows", "many"}, {"page_seconds", "-1"}});
  {
    ServeProcess server(*inst_);
    Answer page = fetch(server, "/tu_dll.asp");
    EXPECT_TRUE(
        page.body.ends_with("The statement returned more than 100000 rows; at most 100000 "
                            "are read."))
        << page.body.substr(0, 300);
    EXPECT_EQ(0, server.terminate(10s));
    const std::string log = server.log();
    EXPECT_NE(log.find("max_rows in system.ini needs a whole number from 0 to 1000000000, not "
                       "'many'; using 100000"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("page_seconds in system.ini needs a whole number"), std::string::npos);
  }
  configure({{"max_rows", ""}, {"page_seconds", ""}});
}

}  // namespace
}  // namespace orvo
