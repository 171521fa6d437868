// The login check pool: checks beyond its threads and queue are refused at once, a freed
// place is taken again, answers and errors reach the caller, its size follows the host's page
// workers, and a real hash is verified on it.
#include "console/login_verifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "component/password_hash.h"

namespace orvo {
namespace {

using Outcome = LoginVerifier::Outcome;
using namespace std::chrono_literals;

// A check that holds every caller until the test opens it, and counts the checks made.
class HeldCheck {
 public:
  LoginVerifier::Check check() {
    return [this](std::string_view, std::string_view typed) {
      std::unique_lock lock(mutex_);
      ++started_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
      if (typed == "throws") throw std::runtime_error("no libsodium");
      return typed == "right";
    };
  }
  // Waits (up to five seconds) until `n` checks have started.
  bool waitForStarted(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return started_ >= n; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  bool open_ = false;
};

TEST(LoginVerifier, ChecksBeyondThreadsAndQueueAreBusyAtOnceAndUnchecked) {
  HeldCheck held;
  LoginVerifier verifier(2, 1, held.check());
  std::vector<std::future<Outcome>> admitted;
  for (const char* typed : {"right", "wrong", "right"}) {
    admitted.push_back(std::async(std::launch::async,
                                  [&, typed] { return verifier.verify("$argon2id$x", typed); }));
  }
  ASSERT_TRUE(held.waitForStarted(2)) << "both threads check";
  for (int i = 0; i < 5000 && verifier.admitted() < 3; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(verifier.admitted(), 3u) << "the third waits in the queue";
  // A fourth and a fifth find no place.
  EXPECT_EQ(verifier.verify("$argon2id$x", "right"), Outcome::kBusy);
  EXPECT_EQ(verifier.verify("$argon2id$x", "right"), Outcome::kBusy);
  EXPECT_EQ(held.started(), 2) << "a busy post is never checked, nor is the queued one yet";

  held.open();
  EXPECT_EQ(admitted[0].get(), Outcome::kMatches);
  EXPECT_EQ(admitted[1].get(), Outcome::kDiffers);
  EXPECT_EQ(admitted[2].get(), Outcome::kMatches);
  EXPECT_EQ(verifier.verify("$argon2id$x", "right"), Outcome::kMatches) << "places are free again";
}

TEST(LoginVerifier, AnErrorOfTheCheckReachesTheCallerAndFreesItsPlace) {
  HeldCheck held;
  held.open();
  LoginVerifier verifier(1, 0, held.check());
  EXPECT_THROW(verifier.verify("$argon2id$x", "throws"), std::runtime_error);
  EXPECT_EQ(verifier.verify("$argon2id$x", "right"), Outcome::kMatches);
}

TEST(LoginVerifier, ARealHashIsVerifiedOnThePool) {
  LoginVerifier verifier(1, 1);
  const std::string hash = hashPassword("Pool-Pw1");
  EXPECT_EQ(verifier.verify(hash, "Pool-Pw1"), Outcome::kMatches);
  EXPECT_EQ(verifier.verify(hash, "pool-pw1"), Outcome::kDiffers);
}

TEST(LoginVerifier, AtMostHalfThePageWorkersCanWaitForChecks) {
  struct Case {
    int pageWorkers, threads, queued;
  } cases[] = {
      {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0}, {6, 2, 1}, {8, 2, 2}, {64, 2, 2}, {1024, 2, 2},
  };
  for (const auto& c : cases) {
    LoginVerifier::Size size = LoginVerifier::sizeFor(c.pageWorkers);
    EXPECT_EQ(size.threads, c.threads) << c.pageWorkers;
    EXPECT_EQ(size.queued, c.queued) << c.pageWorkers;
    if (c.pageWorkers > 1) {
      EXPECT_LT(size.threads + size.queued, c.pageWorkers);
    }
  }
}

}  // namespace
}  // namespace orvo
