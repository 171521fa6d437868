// A fixed pool of threads over one job queue.
#include "platform/http/page_workers.h"

#include <algorithm>

#include "platform/page_bounds.h"

namespace orvo {

void PageWorkers::start(int threads) {
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { work(); });
}

void PageWorkers::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a worker between testing its wait condition and falling asleep
    // cannot miss the notification.
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  // With the list empty, a second stop(), such as the destructor's, finds nothing to join.
  threads_.clear();
}

PageWorkers::~PageWorkers() { stop(); }

void PageWorkers::run(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    queued_.add(1);
  }
  ready_.notify_one();
}

void PageWorkers::beginStop() {
  std::lock_guard lock(mutex_);
  if (!stopBegan_) stopBegan_ = std::chrono::steady_clock::now();
}

void PageWorkers::work() {
  for (;;) {
    std::function<void()> job;
    std::optional<std::chrono::steady_clock::time_point> stopBegan;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // The wait ends with an empty queue only when stopping, so queued jobs are drained before a
      // thread leaves.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.add(-1);
      stopBegan = stopBegan_;
    }
    // From here the mutex is free, so other workers can take jobs while this one runs; hence the
    // copy of stopBegan_ made above.
    countPageTimeFrom(stopBegan);
    job();
    trimMemoryAfterLargePages();
  }
}

}  // namespace orvo
