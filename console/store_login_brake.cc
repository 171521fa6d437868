// The login brake in the store server's table orvo_login_failures: failures written and read
// with bound parameters, the wait worked out from the failures within the window.
#include "console/store_login_brake.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/convert.h"
#include "platform/data.h"
#include "store/server_store.h"

namespace orvo {

namespace {

constexpr std::string_view kFailureTable = "orvo_login_failures";
// The longest key the table keeps; a longer text (no address) is counted under its hash.
constexpr size_t kLongestKey = 64;
constexpr int64_t kWindowMs = std::chrono::milliseconds(LoginThrottle::kWindow).count();

std::string tableKey(const std::string& address) {
  std::string key = brakeKey(address);
  if (key.size() <= kLongestKey) return key;
  return "hash:" + std::to_string(std::hash<std::string>{}(key));
}

// The wait after the last of `failures` failures within the window.
std::chrono::milliseconds waitAfter(size_t failures) {
  using std::chrono::milliseconds;
  if (failures < LoginThrottle::kFailuresBeforeWait) return milliseconds::zero();
  const size_t doublings = std::min<size_t>(failures - LoginThrottle::kFailuresBeforeWait, 20);
  return std::min<milliseconds>(milliseconds(LoginThrottle::kFirstWait) * (int64_t{1} << doublings),
                                milliseconds(LoginThrottle::kLongestWait));
}

}  // namespace

StoreLoginBrake::StoreLoginBrake(std::string connectionString,
                                 std::function<WallClock::time_point()> now)
    : connectionString_(std::move(connectionString)), now_(std::move(now)) {}

int64_t StoreLoginBrake::nowMs() const {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  return duration_cast<milliseconds>(now_().time_since_epoch()).count();
}

std::vector<int64_t> StoreLoginBrake::failuresOf(const std::string& key, int64_t now) {
  std::unique_ptr<EngineSession> session = openEngine(connectionString_);
  ResultData rows = session->selectRow(kFailureTable, "client", Variant(key));
  size_t column = 0;
  while (column < rows.columns.size() && rows.columns[column].name != "failed_at") ++column;
  std::vector<int64_t> times;
  const size_t width = rows.columns.size();
  for (size_t at = column; width > 0 && at < rows.cells.size(); at += width) {
    const auto time = static_cast<int64_t>(CDbl(rows.cells[at]));
    if (now - time <= kWindowMs) times.push_back(time);
  }
  return times;
}

bool StoreLoginBrake::mayTry(const std::string& address) {
  try {
    const int64_t now = nowMs();
    std::vector<int64_t> failures = failuresOf(tableKey(address), now);
    if (failures.empty()) return true;
    const int64_t last = *std::max_element(failures.begin(), failures.end());
    return now >= last + waitAfter(failures.size()).count();
  } catch (const std::exception&) {
    return fallback_.mayTry(address);
  }
}

LoginBrake::Clock::duration StoreLoginBrake::failed(const std::string& address) {
  try {
    const int64_t now = nowMs();
    const std::string key = tableKey(address);
    std::unique_ptr<EngineSession> session = openEngine(connectionString_);
    session->insertRow(kFailureTable, {"client", "failed_at"},
                       {Variant(key), Variant(static_cast<double>(now))}, "");
    // Only numbers of this program's own making are written into the statement.
    session->execute("DELETE FROM orvo_login_failures WHERE failed_at < " +
                     std::to_string(now - kWindowMs));
    return waitAfter(failuresOf(key, now).size());
  } catch (const std::exception&) {
    return fallback_.failed(address);
  }
}

void StoreLoginBrake::succeeded(const std::string& address) {
  fallback_.succeeded(address);
  try {
    // A success moves the address's failures out of the window; they go with the next cleanup.
    std::unique_ptr<EngineSession> session = openEngine(connectionString_);
    session->updateRow(kFailureTable, {"failed_at"}, {Variant(0.0)}, "client",
                       Variant(tableKey(address)));
  } catch (const std::exception&) {
    // No failures to clear, or the server is away: nothing more to do.
  }
}

LoginBrake& loginBrakeFor(const std::string& storeConnection) {
  if (!isServerStore(storeConnection)) return LoginThrottle::shared();
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<StoreLoginBrake>> brakes;
  std::lock_guard lock(mutex);
  std::unique_ptr<StoreLoginBrake>& brake = brakes[storeConnection];
  if (!brake) brake = std::make_unique<StoreLoginBrake>(storeConnection);
  return *brake;
}

}  // namespace orvo
