// The kept chart definitions: looked up by store and chart id, valid for one version of the
// store (its file's, or its store version on a server).
#include "store/chart_definitions.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "store/chart_store.h"
#include "store/server_store.h"

namespace orvo {

namespace {

// The store's version when it is a regular file; nullopt sends the page to the engine.
std::optional<FileVersion> storeVersion(const std::string& storePath) {
  std::optional<FileVersion> version = fileVersion(storePath);
  if (!version || !S_ISREG(version->mode)) return std::nullopt;
  return version;
}

// True when the engine opens `storePath` itself: the connection string's data source reads back
// as the path (no separator, quote or edge blank changes it) and it is no "file:" name.
bool reachesEngineAsItStands(const std::string& storePath) {
  if (storePath.starts_with("file:")) return false;
  auto pairs = parseConnectionString(storeConnectionString(storePath));
  auto source = pairs.find("data source");
  return source != pairs.end() && source->second == storePath;
}

// The kept rows given as a read of the store would give them: `store` closed, set up as an
// open would have left it.
ResultData givenKept(const ResultData& kept, const std::string& connectionString,
                     Connection& store) {
  store.close();
  store.setConnectionString(connectionString);
  store.setCursorLocation(kUseClient);
  return kept;
}

ResultData readFromStore(const std::string& connectionString, int32_t id, Connection& store) {
  openWithClientCursor(store, connectionString);
  return store.session().execute(selectChartById(id));
}

}  // namespace

ChartDefinitions::ChartDefinitions(size_t capacity, std::chrono::nanoseconds settle,
                                   StoreVersionWatch* versions)
    : capacity_(capacity),
      settle_(settle),
      versions_(versions ? *versions : StoreVersionWatch::shared()) {}

ResultData ChartDefinitions::read(const std::string& storePath, const std::string& connectionString,
                                  int32_t id, Connection& store) {
  if (connectionString == storeConnectionString(storePath)) return readFile(storePath, id, store);
  if (isServerStore(connectionString)) return readServer(connectionString, id, store);
  return readFromStore(connectionString, id, store);
}

ResultData ChartDefinitions::read(const std::string& storePath, int32_t id, Connection& store) {
  return readFile(storePath, id, store);
}

ResultData ChartDefinitions::readServer(const std::string& connectionString, int32_t id,
                                        Connection& store) {
  Key key{connectionString, id};
  const std::optional<int64_t> version = versions_.current(connectionString);
  if (version) {
    if (std::shared_ptr<const ResultData> kept = find(key, *version)) {
      return givenKept(*kept, connectionString, store);
    }
  }
  ResultData rows = readFromStore(connectionString, id, store);
  // Rows read after the version was read hold at least what that version holds; a later
  // write moves the version, and these rows are not given again.
  if (version && capacity_ > 0) keep(std::move(key), *version, rows);
  return rows;
}

ResultData ChartDefinitions::readFile(const std::string& storePath, int32_t id, Connection& store) {
  Key key{storePath, id};
  std::optional<FileVersion> before = storeVersion(storePath);
  if (before) {
    if (std::shared_ptr<const ResultData> kept = find(key, *before)) {
      return givenKept(*kept, storeConnectionString(storePath), store);
    }
  }
  ResultData rows = readFromStore(storeConnectionString(storePath), id, store);
  if (before && mayKeep(storePath, *before)) keep(std::move(key), *before, rows);
  return rows;
}

size_t ChartDefinitions::size() const {
  MutexLock lock(mutex_);
  return entries_.size();
}

std::shared_ptr<const ResultData> ChartDefinitions::find(const Key& key, const Version& version) {
  MutexLock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  if (it->second.version == version) return it->second.rows;
  entries_.erase(it);  // the store changed: that version is not seen again
  return nullptr;
}

// Taken after the rows were read: the version still the same shows that they are its content.
bool ChartDefinitions::mayKeep(const std::string& storePath, const FileVersion& before) const {
  return capacity_ > 0 && settledFor(before, settle_) && reachesEngineAsItStands(storePath) &&
         fileChangesShowInItsVersion(storePath) && storeVersion(storePath) == before;
}

void ChartDefinitions::keep(Key key, const Version& version, const ResultData& rows) {
  auto kept = std::make_shared<const ResultData>(rows);
  MutexLock lock(mutex_);
  // Rows of an older version of the same store are never given again.
  std::erase_if(entries_, [&](const auto& entry) {
    return entry.first.first == key.first && !(entry.second.version == version);
  });
  if (!entries_.contains(key) && entries_.size() >= capacity_) {
    auto oldest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.keptAt < b.second.keptAt; });
    entries_.erase(oldest);
  }
  entries_[std::move(key)] = Entry{version, std::move(kept), ++kept_};
}

ChartDefinitions& keptChartDefinitions() {
  static ChartDefinitions instance;
  return instance;
}

}  // namespace orvo
