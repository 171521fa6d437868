// The store check: the statement runs on a thread of its own, so that the caller waits no
// longer than the bound even when the server does not answer.
#include "store/store_health.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/data.h"

namespace orvo {

namespace {

// Checks still waiting for their store beyond which a new check fails at once.
constexpr int kWaitingChecks = 4;
std::atomic<int> waitingChecks{0};

struct Check {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::string problem;
};

std::string runCheck(const std::string& connectionString) {
  try {
    openEngine(connectionString, DataAccess::kReadOnly)->execute("SELECT 1");
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

std::string checkStore(const std::string& connectionString, std::chrono::milliseconds limit) {
  if (waitingChecks.load() >= kWaitingChecks) {
    return "earlier checks of the store are still waiting for it";
  }
  auto check = std::make_shared<Check>();
  ++waitingChecks;
  std::thread([check, connectionString] {
    std::string problem = runCheck(connectionString);
    --waitingChecks;
    std::lock_guard lock(check->mutex);
    check->problem = std::move(problem);
    check->finished = true;
    check->done.notify_all();
  }).detach();
  std::unique_lock lock(check->mutex);
  if (!check->done.wait_for(lock, limit, [&] { return check->finished; })) {
    return "the store did not answer within " + std::to_string(limit.count()) + " ms";
  }
  return check->problem.empty() ? "" : "the store did not answer: " + check->problem;
}

}  // namespace orvo
