// The login brake kept on the store server: failures counted on one host hold on every other,
// with the same five free tries within ten minutes and the doubling wait after them.
#include "console/store_login_brake.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/fleet/server_store_fixture.h"

namespace orvo {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using testing::ServerStoreTest;

class StoreBrake : public ServerStoreTest {
 protected:
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  // A host of the fleet: the same store and the same clock.
  StoreLoginBrake makeHost() {
    return StoreLoginBrake(store, [this] { return now; });
  }
};

TEST_P(StoreBrake, FailuresOnOneHostBrakeTheOthers) {
  StoreLoginBrake a = makeHost(), b = makeHost(), c = makeHost();
  const std::string guesser = "198.51.100.7";
  StoreLoginBrake* hosts[] = {&a, &b, &c, &a};
  for (StoreLoginBrake* host : hosts) {
    EXPECT_TRUE(host->mayTry(guesser));
    EXPECT_EQ(host->failed(guesser), LoginBrake::Clock::duration::zero());
  }
  EXPECT_EQ(b.failed(guesser), seconds(1)) << "the fifth failure, wherever it came";
  EXPECT_FALSE(c.mayTry(guesser));
  EXPECT_TRUE(c.mayTry("198.51.100.8")) << "another client counts alone";
  now += seconds(1);
  EXPECT_TRUE(a.mayTry(guesser));
  EXPECT_EQ(a.failed(guesser), seconds(2)) << "the wait doubles";
  EXPECT_FALSE(b.mayTry(guesser));

  now += minutes(11);  // the failures leave the window
  EXPECT_TRUE(b.mayTry(guesser));
  EXPECT_EQ(c.failed(guesser), LoginBrake::Clock::duration::zero());
}

TEST_P(StoreBrake, ASuccessOnAnyHostClearsTheClient) {
  StoreLoginBrake a = makeHost(), b = makeHost();
  const std::string client = "2001:db8:5:6::1";
  for (int i = 0; i < 5; ++i) a.failed(client);
  EXPECT_FALSE(b.mayTry("2001:db8:5:6::99")) << "one /64 is one client";
  now += seconds(1);
  b.succeeded(client);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.failed(client), LoginBrake::Clock::duration::zero());
}

TEST_P(StoreBrake, ClientTextReachesTheServerOnlyAsAValue) {
  StoreLoginBrake a = makeHost(), b = makeHost();
  // What a proxy that forwards any header could hand on as the client.
  const std::string hostile = "x'); DELETE FROM 图表; --" + std::string(80, 'y');
  for (int i = 0; i < 5; ++i) a.failed(hostile);
  EXPECT_FALSE(b.mayTry(hostile));
  EXPECT_TRUE(b.mayTry("x"));
  EXPECT_EQ(onStore("select count(*) from orvo_login_failures"), "5");
}

TEST_P(StoreBrake, AStoreThatCannotBeReachedBrakesOnTheHostAlone) {
  StoreLoginBrake away(server_->connectionString(database, "wrong-pw"), [this] { return now; });
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(away.failed("203.0.113.5"), LoginBrake::Clock::duration::zero());
  EXPECT_GT(away.failed("203.0.113.5"), LoginBrake::Clock::duration::zero());
}

ORVO_ON_EACH_SERVER(StoreBrake);

}  // namespace
}  // namespace orvo
