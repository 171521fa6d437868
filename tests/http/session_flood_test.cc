// A flood of chart requests from visitors without a cookie against the real component: the
// host keeps no session for them, so resident memory stays where it was, while the session
// of a logged-in administrator lives on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/demo.h"
#include "app/routes.h"
#include "app/serve_command.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Sends `count` chart requests without a cookie from `clients` keep-alive connections, or
// fewer when `limit` passes first; returns how many got 200.
int floodCharts(const testing::RunningHost& server, int count, int clients,
                std::chrono::seconds limit) {
  const std::string chart = "/tu_dll.asp?id_tu=2&time1=2026-01-01&time2=2026-12-31";
  auto until = std::chrono::steady_clock::now() + limit;
  std::atomic<int> next = 0, answered = 0;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(clients));
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      auto client = server.client();
      client.set_keep_alive(true);
      while (next++ < count && std::chrono::steady_clock::now() < until) {
        auto r = client.Get(chart);
        answered += r && r->status == 200 && !r->has_header("Set-Cookie");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return answered;
}

TEST(SessionFlood, ChartVisitorsLeaveNothingBehindAndTheAdministratorStaysLoggedIn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "resident memory says nothing under AddressSanitizer, which keeps freed memory";
#endif
  testing::Installation inst;
  ASSERT_EQ(addDemo(inst.folder()), "");
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  options.bindingSessionKeys = bindingSessionKeys();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);

  auto login = server.client().Post("/index.asp", "pass=" + inst.password(),
                                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  httplib::Headers cookie = {{"Cookie", "ORVOSESSID=" + testing::sessionIdOf(login)}};
  ASSERT_NE(login->body.find("a=out"), std::string::npos) << "logged in";

  ASSERT_EQ(floodCharts(server, 5000, 4, std::chrono::seconds(60)), 5000) << "warming up";
  long before = residentBytes();
  int answered = floodCharts(server, 200000, 4, std::chrono::seconds(120));
  long after = residentBytes();
  EXPECT_GT(answered, 20000) << "the flood ran";
  EXPECT_LT(after - before, 20L << 20)
      << answered << " requests, resident " << before << " -> " << after;

  auto list = server.client().Get("/index.asp", cookie);
  ASSERT_TRUE(list);
  EXPECT_NE(list->body.find("a=out"), std::string::npos) << "still logged in";
}

}  // namespace
}  // namespace orvo
