// The kept chart definitions: looked up by store file and chart id, valid for one version of
// the store file.
#include "store/chart_definitions.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "platform/sqlite/file_header.h"
#include "store/chart_store.h"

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

}  // namespace

ChartDefinitions::ChartDefinitions(size_t capacity, std::chrono::nanoseconds settle)
    : capacity_(capacity), settle_(settle) {}

ResultData ChartDefinitions::read(const std::string& storePath, int32_t id, Connection& store) {
  Key key{storePath, id};
  std::optional<FileVersion> before = storeVersion(storePath);
  if (before) {
    if (std::shared_ptr<const ResultData> kept = find(key, *before)) {
      store.close();
      store.setConnectionString(storeConnectionString(storePath));
      store.setCursorLocation(kUseClient);
      return *kept;
    }
  }
  openWithClientCursor(store, storeConnectionString(storePath));
  ResultData rows = store.session().execute(selectChartById(id));
  if (before && mayKeep(storePath, *before)) keep(std::move(key), *before, rows);
  return rows;
}

size_t ChartDefinitions::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::shared_ptr<const ResultData> ChartDefinitions::find(const Key& key,
                                                         const FileVersion& version) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  if (it->second.version == version) return it->second.rows;
  entries_.erase(it);  // the store changed: that version is not seen again
  return nullptr;
}

// Taken after the rows were read: the version still the same shows that they are its content.
bool ChartDefinitions::mayKeep(const std::string& storePath, const FileVersion& before) const {
  return capacity_ > 0 && settledFor(before, settle_) && reachesEngineAsItStands(storePath) &&
         changesAreWrittenInPlace(storePath) && storeVersion(storePath) == before;
}

void ChartDefinitions::keep(Key key, const FileVersion& version, const ResultData& rows) {
  auto kept = std::make_shared<const ResultData>(rows);
  std::lock_guard lock(mutex_);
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
