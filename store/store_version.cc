// The store version watch: a thread that rereads the versions of the stores pages ask for.
#include "store/store_version.h"

#include <vector>

#include "platform/convert.h"
#include "platform/data.h"

namespace orvo {

namespace {

// A store not asked for this long is no longer read.
constexpr std::chrono::minutes kForgetAfter{1};

}  // namespace

// Folds every failure into nullopt: an exception from opening or running the statement, and a
// result that is not exactly one cell. If the row with id 1 is absent, cells is empty and the size
// check returns before cells[0] is touched. The number passes through a double, exact up to 2^53.
std::optional<int64_t> readStoreVersion(const std::string& connectionString) {
  try {
    std::unique_ptr<EngineSession> session = openEngine(connectionString, DataAccess::kReadOnly);
    ResultData rows = session->execute("SELECT version FROM orvo_store_version WHERE id = 1");
    if (rows.columns.size() != 1 || rows.cells.size() != 1) return std::nullopt;
    return static_cast<int64_t>(CDbl(rows.cells[0]));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string serverStoreGeneration(const std::string& connectionString) {
  // The first ask for a store can block here on the server; later asks return the remembered
  // version.
  std::optional<int64_t> version = StoreVersionWatch::shared().current(connectionString);
  return version ? "store version " + std::to_string(*version) : "store version unread";
}

StoreVersionWatch::StoreVersionWatch(ReadVersion read, std::chrono::milliseconds period)
    : read_(std::move(read)), period_(period) {}

StoreVersionWatch::~StoreVersionWatch() {
  std::thread thread;
  {
    MutexLock lock(mutex_);
    stopping_ = true;
    // The handle is moved out under the lock but joined after it is released, since run() needs
    // the mutex to see stopping_ and return.
    thread = std::move(thread_);
  }
  wake_.notify_all();
  if (thread.joinable()) thread.join();
}

std::optional<int64_t> StoreVersionWatch::current(const std::string& connectionString) {
  MutexLock lock(mutex_);
  auto found = watched_.find(connectionString);
  if (found != watched_.end()) {
    // Each ask restarts the one-minute countdown, even when the remembered version is nullopt.
    found->second.askedAt = Clock::now();
    return found->second.version;
  }
  // Reading unlocked lets other callers proceed. Two first asks may both read the store; the later
  // to finish sets the entry.
  lock.unlock();
  std::optional<int64_t> version = read_(connectionString);
  lock.lock();
  watched_.insert_or_assign(connectionString, Watched{version, Clock::now()});
  // Checked under the mutex, so only one thread is ever started, and none before the first ask.
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  return version;
}

void StoreVersionWatch::run() {
  MutexLock lock(mutex_);
  while (!stopping_) {
    // A whole period between reads, whatever wakes the wait early.
    const Clock::time_point next = Clock::now() + period_;
    while (!stopping_ && Clock::now() < next) lock.waitFor(wake_, next - Clock::now());
    if (stopping_) break;
    const std::vector<std::string> stores = storesToRead();
    lock.unlock();  // pages go on asking while the server is read
    std::vector<std::optional<int64_t>> versions;
    versions.reserve(stores.size());
    for (const std::string& store : stores) versions.push_back(read_(store));
    lock.lock();
    record(stores, versions);
  }
}

std::vector<std::string> StoreVersionWatch::storesToRead() {
  const Clock::time_point now = Clock::now();
  // A store last asked for 61 seconds ago is dropped here, so its next ask reads on the caller's
  // thread again.
  std::erase_if(watched_,
                [&](const auto& entry) { return now - entry.second.askedAt > kForgetAfter; });
  std::vector<std::string> stores;
  stores.reserve(watched_.size());
  for (const auto& entry : watched_) stores.push_back(entry.first);
  return stores;
}

void StoreVersionWatch::record(const std::vector<std::string>& stores,
                               const std::vector<std::optional<int64_t>>& versions) {
  for (size_t i = 0; i < stores.size(); ++i) {
    auto found = watched_.find(stores[i]);
    // A failed read overwrites the old version with nullopt, so a stale number is not kept.
    if (found != watched_.end()) found->second.version = versions[i];
  }
}

StoreVersionWatch& StoreVersionWatch::shared() {
  static StoreVersionWatch* watch = new StoreVersionWatch();  // NOLINT: never destroyed
  return *watch;
}

}  // namespace orvo
