// The threads that run pages, apart from the threads that read and write connections. Jobs
// run in the order given. The queue holds at most one job per open connection (a connection
// hands over its next request only after the answer to the last one), so it is bounded by
// the host's connection limit.
//
// Pages run by a worker are bounded by their own PageBounds; a worker gives freed memory back
// to the system after a job whose page held much (trimMemoryAfterLargePages), and once the
// host begins to stop, the pages of jobs still to start count their time from the stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/metrics.h"

namespace orvo {

class PageWorkers {
 public:
  PageWorkers() = default;
  // Starts `threads` threads (at least one). Call once, before run(). The threads inherit the
  // caller's signal mask.
  void start(int threads);
  // Runs the jobs given so far, then joins the threads. Call from the owner's thread; calling
  // it again does nothing.
  void stop();
  // Stops the workers (see stop()).
  ~PageWorkers();
  PageWorkers(const PageWorkers&) = delete;
  PageWorkers& operator=(const PageWorkers&) = delete;

  // Queues `job`. Safe from any thread. A job must not throw.
  void run(std::function<void()> job);
  // The host is stopping: pages of the jobs that start from now on count their time from
  // this moment (countPageTimeFrom), so that all of them end within their time limit of it.
  // Safe from any thread; later calls keep the first moment.
  void beginStop();

  // Jobs waiting for a thread at this moment (for /metrics). Safe from any thread; no lock.
  int64_t queued() const { return queued_.value(); }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::optional<std::chrono::steady_clock::time_point> stopBegan_;
  std::vector<std::thread> threads_;
  MetricGauge queued_;  // changed with mutex_ held, so that it never reads below zero
};

}  // namespace orvo
