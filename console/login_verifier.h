// The console's password checks against a configured hash, run on a few threads of their own
// with a short queue, so that a flood of login posts costs the page workers nothing but the
// posts' own short pages: each Argon2 check takes tens of milliseconds of a processor, and the
// page that asked for it waits for it.
//
// A check is admitted while fewer than threads + queue checks are running or waiting; beyond
// that it is refused at once as busy, without being made. The page workers that can wait for a
// check at once are therefore at most threads + queue, which fitTo keeps at half the host's
// page workers so that chart pages always find workers. (A configured password kept as plain
// text costs nothing to compare; the console compares it on the page's own thread.)
//
// States of a check: queued, running, done (its page takes the answer). A check is never
// dropped once admitted; the destructor lets the admitted checks finish.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvo {

class LoginVerifier {
 public:
  enum class Outcome { kMatches, kDiffers, kBusy };

  // The check that is made: passwordMatches(configured, typed) unless a test gives its own.
  using Check = std::function<bool(std::string_view configured, std::string_view typed)>;

  // Checks on `threads` threads (at least one) with at most `queued` more waiting. The
  // threads start with the first check that needs them.
  explicit LoginVerifier(int threads, int queued, Check check = {});
  // Waits for the admitted checks to finish, then joins the threads.
  ~LoginVerifier();
  LoginVerifier(const LoginVerifier&) = delete;
  LoginVerifier& operator=(const LoginVerifier&) = delete;

  // Whether `typed` is the configured password (see passwordMatches). Blocks the caller until
  // its check has run; kBusy when the pool is full, at once and without a check. An error of
  // the check (libsodium that cannot start) is thrown here, in the caller's thread. Safe to
  // call from several threads at once.
  Outcome verify(std::string_view configured, std::string_view typed);

  // The checks running or waiting now. A count only: it may change right after.
  size_t admitted() const;

  // The threads and the queue length for a host of `pageWorkers` page workers: at most half
  // of them can wait for checks at once (two threads and two places from eight workers on,
  // fewer below), and at least one (a host of one worker then waits for its own login's
  // check, which nothing can avoid).
  struct Size {
    int threads;
    int queued;
  };
  static Size sizeFor(int pageWorkers);

  // The verifier of the process's console logins, sized for the host's default of eight page
  // workers unless fitTo() chose otherwise before its first use.
  static LoginVerifier& shared();
  // Sizes the shared verifier for a host of `pageWorkers` page workers. Call once, before the
  // host serves; a call after the shared verifier's first use changes nothing.
  static void fitTo(int pageWorkers);

 private:
  struct Job {
    std::string configured, typed;
    std::promise<bool> answer;
  };
  void startThreads();  // with mutex_ held
  void work();

  const int threadCount_;
  const size_t capacity_;  // checks running or queued at most
  const Check check_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;  // guarded by mutex_
  size_t admitted_ = 0;    // running or queued; guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace orvo
