// Failed logins beside chart pages through the real HTTP host: sixteen clients that post wrong
// passwords as fast as they are answered, from loopback (never braked), do not slow the chart
// page down, since the password checks run on their own threads and at most half the page
// workers wait for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "app/demo.h"
#include "app/routes.h"
#include "app/serve_command.h"
#include "component/password_hash.h"
#include "platform/text.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kPosters = 16;
// The demo's pie of brand shares, drawn whole.
constexpr const char* kChart =
    "/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0";

// Clients posting wrong passwords until they are told to stop (or a deadline passes).
class WrongPasswordPosters {
 public:
  explicit WrongPasswordPosters(const testing::RunningHost& server) {
    for (int i = 0; i < kPosters; ++i) {
      threads_.emplace_back([this, &server] {
        auto client = server.client();
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);  // the body goes out with the head, without a wait
        const Clock::time_point deadline = Clock::now() + 60s;
        while (!stop_ && Clock::now() < deadline) {
          posts_ += client.Post("/index.asp", "pass=not-the-password",
                                "application/x-www-form-urlencoded")
                        ? 1
                        : 0;
        }
      });
    }
  }
  ~WrongPasswordPosters() { stop(); }

  int stop() {
    stop_ = true;
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    return posts_;
  }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<int> posts_ = 0;
  std::vector<std::thread> threads_;
};

// The median time of up to `count` chart pages, one after another, for at most `within`.
Clock::duration chartMedian(const testing::RunningHost& server, size_t count,
                            Clock::duration within) {
  auto client = server.client();
  client.set_keep_alive(true);
  std::vector<Clock::duration> times;
  for (const Clock::time_point end = Clock::now() + within;
       times.size() < count && Clock::now() < end;) {
    const Clock::time_point start = Clock::now();
    auto r = client.Get(kChart);
    times.push_back(Clock::now() - start);
    EXPECT_TRUE(r && r->status == 200 && gbkToUtf8(r->body).find("远航") != std::string::npos);
  }
  const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  return *middle;
}

TEST(ConsoleLoginLoad, SixteenWrongPasswordPostersDoNotSlowTheChartPage) {
  testing::Installation inst;
  ASSERT_EQ(addDemo(inst.folder()), "");
  inst.dir().write("system.ini", utf8ToGbk("[配置信息]\r\nSystem_pass=" + hashPassword("Load-Pw1") +
                                           "\r\nforbid=drop\r\n"));
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  options.bindingSessionKeys = bindingSessionKeys();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  const Clock::duration quiet = chartMedian(server, 50, 5s);

  WrongPasswordPosters posters(server);
  std::this_thread::sleep_for(200ms);  // every poster under way
  const Clock::duration loaded = chartMedian(server, 500, 3s);
  const int posts = posters.stop();
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  // Well under a millisecond on a quiet machine (and over 300 ms when the checks ran on the
  // page workers); 20 ms leaves room for a loaded one. A sanitizer's slower build is measured
  // against its own quiet figure.
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(ms(loaded), std::max(20.0, 4 * ms(quiet))) << "quiet " << ms(quiet);
#else
  EXPECT_LT(ms(loaded), 20.0) << "quiet " << ms(quiet);
#endif
  EXPECT_GT(posts, kPosters) << "the posters ran";
  EXPECT_TRUE(server.logged({"console login failed from 127.0.0.1"})) << "passwords were checked";
  EXPECT_TRUE(server.logged({"console login refused unchecked (checks busy) from 127.0.0.1"}));
}

}  // namespace
}  // namespace orvo
