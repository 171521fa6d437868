// The login check pool: admission against the capacity, a queue in arrival order, threads
// started on first need, and the shared pool sized for the host's page workers.
#include "console/login_verifier.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "component/password_hash.h"

namespace orvo {

namespace {

constexpr int kMostThreads = 2;
constexpr int kMostWaiting = 4;  // threads and queue together
constexpr int kDefaultPageWorkers = 8;

std::atomic<int>& sharedPageWorkers() {
  static std::atomic<int> workers = kDefaultPageWorkers;
  return workers;
}

}  // namespace

LoginVerifier::LoginVerifier(int threads, int queued, Check check)
    : threadCount_(std::max(threads, 1)),
      capacity_(static_cast<size_t>(threadCount_ + std::max(queued, 0))),
      check_(check ? std::move(check) : Check(passwordMatches)) {}

LoginVerifier::~LoginVerifier() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

LoginVerifier::Outcome LoginVerifier::verify(std::string_view configured, std::string_view typed) {
  std::future<bool> answer;
  {
    std::lock_guard lock(mutex_);
    if (admitted_ >= capacity_) return Outcome::kBusy;
    startThreads();
    ++admitted_;
    Job& job = queue_.emplace_back(Job{std::string(configured), std::string(typed), {}});
    answer = job.answer.get_future();
  }
  ready_.notify_one();
  return answer.get() ? Outcome::kMatches : Outcome::kDiffers;
}

void LoginVerifier::startThreads() {
  while (threads_.size() < static_cast<size_t>(threadCount_)) {
    threads_.emplace_back([this] { work(); });
  }
}

void LoginVerifier::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every admitted check is done
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    bool matches = false;
    std::exception_ptr error;
    try {
      matches = check_(job.configured, job.typed);
    } catch (...) {
      error = std::current_exception();
    }
    // The place is free before the page learns the answer, so that its next post is admitted.
    lock.lock();
    --admitted_;
    lock.unlock();
    if (error) {
      job.answer.set_exception(error);
    } else {
      job.answer.set_value(matches);
    }
    lock.lock();
  }
}

size_t LoginVerifier::admitted() const {
  std::lock_guard lock(mutex_);
  return admitted_;
}

LoginVerifier::Size LoginVerifier::sizeFor(int pageWorkers) {
  const int waiting = std::clamp(pageWorkers / 2, 1, kMostWaiting);
  const int threads = std::min(waiting, kMostThreads);
  return {threads, waiting - threads};
}

LoginVerifier& LoginVerifier::shared() {
  static LoginVerifier verifier = [] {
    Size size = sizeFor(sharedPageWorkers().load());
    return LoginVerifier(size.threads, size.queued);
  }();
  return verifier;
}

void LoginVerifier::fitTo(int pageWorkers) { sharedPageWorkers().store(pageWorkers); }

}  // namespace orvo
