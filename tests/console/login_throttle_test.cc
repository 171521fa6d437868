// The brake on password guessing: the waits after repeated failures from one address, their
// reset, and the console login that refuses unchecked posts during a wait.
#include "console/login_throttle.h"

#include <gtest/gtest.h>

#include "platform/convert.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

struct FakeClock {
  Clock::time_point now = Clock::time_point() + 1h;
};

TEST(LoginThrottle, WaitsGrowAfterFiveFailuresAndASuccessClearsThem) {
  FakeClock clock;
  LoginThrottle throttle([&] { return clock.now; });
  const std::string a = "203.0.113.9";
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(throttle.mayTry(a));
    EXPECT_EQ(throttle.failed(a), Clock::duration::zero()) << "failure " << i + 1;
  }
  // The fifth failure starts the first wait; each further one doubles it, up to 15 minutes.
  const Clock::duration expected[] = {1s,  2s,   4s,   8s,   16s,   32s,
                                      64s, 128s, 256s, 512s, 15min, 15min};
  for (Clock::duration wait : expected) {
    ASSERT_TRUE(throttle.mayTry(a));
    EXPECT_EQ(throttle.failed(a), wait);
    EXPECT_FALSE(throttle.mayTry(a));
    clock.now += wait - 1ms;
    EXPECT_FALSE(throttle.mayTry(a)) << "still waiting";
    clock.now += 1ms;
  }
  EXPECT_TRUE(throttle.mayTry("198.51.100.1")) << "other addresses are not held";
  // Quiet for a whole window after the last wait: the count starts again.
  clock.now += 10min + 1s;
  EXPECT_EQ(throttle.failed(a), Clock::duration::zero());
  throttle.succeeded(a);
  EXPECT_TRUE(throttle.mayTry(a));
  EXPECT_EQ(throttle.failed(a), Clock::duration::zero()) << "a success starts afresh";
}

TEST(LoginThrottle, FailuresOutsideTheWindowDoNotCount) {
  FakeClock clock;
  LoginThrottle throttle([&] { return clock.now; });
  const std::string a = "203.0.113.10";
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(throttle.failed(a), Clock::duration::zero()) << i;
    clock.now += 3min;  // never five within ten minutes
  }
}

TEST(LoginThrottle, LoopbackAddressesAreTold) {
  for (const char* a : {"127.0.0.1", "127.8.9.10", "::1", "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(isLoopbackAddress(a)) << a;
  }
  for (const char* a : {"10.0.0.1", "::ffff:10.0.0.1", "1270::1", "", "::2"}) {
    EXPECT_FALSE(isLoopbackAddress(a)) << a;
  }
}

TEST(LoginThrottle, AnIpv6ClientIsHeldByItsSlash64) {
  FakeClock clock;
  LoginThrottle throttle([&] { return clock.now; });
  // Five failures, each from another address of one /64, written in different ways.
  for (const char* a : {"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", "2001:0db8:0001:0002:a:b:c:d",
                        "2001:DB8:1:2::77", "2001:db8:1:2:1:2:3:4"}) {
    ASSERT_TRUE(throttle.mayTry(a)) << a;
    throttle.failed(a);
  }
  EXPECT_FALSE(throttle.mayTry("2001:db8:1:2::abcd")) << "a fresh address of the /64 waits";
  for (const char* a : {"2001:db8:1:3::1", "2001:db8:1::1", "2001:db9:1:2::1"}) {
    EXPECT_TRUE(throttle.mayTry(a)) << a << " is another /64";
  }
  throttle.succeeded("2001:db8:1:2::5");
  EXPECT_TRUE(throttle.mayTry("2001:db8:1:2::abcd")) << "a success clears the /64";

  // IPv4 clients, mapped or not, are held by their whole address.
  for (int i = 0; i < 5; ++i) throttle.failed(i % 2 ? "::ffff:198.51.100.7" : "198.51.100.7");
  EXPECT_FALSE(throttle.mayTry("198.51.100.7"));
  EXPECT_FALSE(throttle.mayTry("::ffff:198.51.100.7")) << "the mapped form is the same client";
  EXPECT_TRUE(throttle.mayTry("198.51.100.8"));
  EXPECT_TRUE(throttle.mayTry("::ffff:198.51.100.8"));
}

TEST(LoginThrottle, BrakeKeys) {
  struct Case {
    const char* address;
    const char* key;
  } cases[] = {
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:0DB8:0001:0002::", "2001:db8:1:2::/64"},
      {"2001:db8::1", "2001:db8::/64"},
      {"fe80::1%eth0", "fe80::/64"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"::FFFF:c000:0207", "192.0.2.7"},
      {"192.0.2.7", "192.0.2.7"},
      {"", ""},
      {"not an address", "not an address"},
  };
  for (const auto& c : cases) EXPECT_EQ(brakeKey(c.address), c.key) << c.address;
}

// Through the console: a client that keeps guessing gets the login form for the right
// password too while it waits, and every failure is logged with its address only.
TEST(ConsoleLogin, ARepeatedGuesserWaitsAndIsLogged) {
  testing::Installation inst;
  const std::string address = "192.0.2.44";
  auto post = [&](const std::string& typed, const std::string& from) {
    auto session = testing::visitorSession();
    testing::GraphPage page(inst, session, {}, {{"pass", typed}}, {{"REMOTE_ADDR", from}});
    page.graph().index();
    PageResult result = page.finishWhole();
    return std::make_pair(CStr(session->get("pass")) == inst.password(), result.logLines);
  };
  for (int i = 0; i < 5; ++i) {
    auto [loggedIn, log] = post("guess-" + std::to_string(i), address);
    EXPECT_FALSE(loggedIn);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "console login failed from " + address);
  }
  auto [held, heldLog] = post(inst.password(), address);
  EXPECT_FALSE(held) << "the right password is not even checked during the wait";
  ASSERT_EQ(heldLog.size(), 1u);
  EXPECT_NE(heldLog[0].find(address), std::string::npos);
  EXPECT_EQ(heldLog[0].find(inst.password()), std::string::npos) << "never the typed text";

  EXPECT_TRUE(post(inst.password(), "192.0.2.45").first) << "another address logs in";
  for (int i = 0; i < 8; ++i) post("guess", "127.0.0.1");
  EXPECT_TRUE(post(inst.password(), "127.0.0.1").first) << "loopback is never held";
}

TEST(ConsoleLogin, ASuccessAsksForANewSessionId) {
  testing::Installation inst;
  for (bool right : {false, true}) {
    auto session = testing::visitorSession();
    testing::GraphPage page(inst, session, {}, {{"pass", right ? inst.password() : "nope"}});
    page.graph().index();
    page.finish();
    EXPECT_EQ(session->takeRenewRequest(), right);
  }
}

}  // namespace
}  // namespace orvo
