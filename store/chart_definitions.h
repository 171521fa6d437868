// Chart definitions kept between pages. A chart page reads its definition row from the store
// on every request, and the store rarely changes; so the row, as the store's statement gave it,
// is kept per store and chart id together with the store's version, and given again while the
// store still shows that very version. A page whose store is unchanged then runs nothing on
// the store.
//
// The version of the local store file is one stat (device, inode, size, modification and
// status-change times). A row is only kept when nothing can change the file unseen by that
// stat:
// - the version was taken before the row was read and is the same after it, so the row is the
//   content of that version;
// - the store had not changed for `settle` (kStoreSettleTime) before it was read, as a second
//   change within one tick of the file system's clock would leave the times as they were;
// - the store writes its changes into the file itself (a rollback journal, not a write-ahead
//   log, whose changes would wait beside the file);
// - the store path reaches the engine as it stands in the store's connection string.
// An answer of "no such chart" is kept the same way. A store that cannot be stat'ed, or is no
// regular file, is always opened, so its error is the one opening gives.
//
// The version of a store on a database server is its store version (store_version.h), which
// every write raises; a row is kept under the version read before it. While the version cannot
// be read, nothing is kept or given again. Any other store string is always opened.
//
// Kept rows are bounded: at most `capacity` (the longest kept goes first); a row of a store
// version that is gone is dropped when it is next looked up, and with the other rows of its
// store when a row of a newer version is kept.
//
// Thread safety: guarded by its own mutex; read() may be called from several page workers at
// once. keptChartDefinitions() is one per process.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "platform/data.h"
#include "platform/file_version.h"
#include "platform/thread_annotations.h"
#include "store/store_version.h"

namespace orvo {

inline constexpr size_t kKeptChartDefinitions = 256;
// How long the store must have been unchanged before a row read from it is kept.
inline constexpr std::chrono::seconds kStoreSettleTime = kFileSettleTime;

class ChartDefinitions {
 public:
  // `versions` gives the versions of server stores (null: StoreVersionWatch::shared()); it
  // must outlive this object.
  explicit ChartDefinitions(size_t capacity = kKeptChartDefinitions,
                            std::chrono::nanoseconds settle = kStoreSettleTime,
                            StoreVersionWatch* versions = nullptr);

  // The rows of "Select * From 图表 where id=<id>" on the store `connectionString`, whose local
  // file (for the store's own file string) is `storePath`. Kept rows are given with `store`
  // left closed and carrying the store's connection string and client cursors; otherwise
  // `store` is opened on the store (as openWithClientCursor does), the statement runs on it and
  // it is left open. Fails as opening the store (`store` then left closed) and running the
  // statement (`store` left open) fail.
  ResultData read(const std::string& storePath, const std::string& connectionString, int32_t id,
                  Connection& store);
  // The same on the local store file at `storePath` by its own connection string.
  ResultData read(const std::string& storePath, int32_t id, Connection& store);

  // The number of rows kept.
  size_t size() const EXCLUDES(mutex_);

 private:
  // The store file's path or the server store's connection string, and the chart id.
  using Key = std::pair<std::string, int32_t>;
  using Version = std::variant<FileVersion, int64_t>;
  struct Entry {
    Version version;
    std::shared_ptr<const ResultData> rows;
    uint64_t keptAt = 0;  // the order rows were kept in
  };

  ResultData readFile(const std::string& storePath, int32_t id, Connection& store);
  ResultData readServer(const std::string& connectionString, int32_t id, Connection& store);
  std::shared_ptr<const ResultData> find(const Key& key, const Version& version) EXCLUDES(mutex_);
  bool mayKeep(const std::string& storePath, const FileVersion& before) const;
  void keep(Key key, const Version& version, const ResultData& rows) EXCLUDES(mutex_);

  const size_t capacity_;
  const std::chrono::nanoseconds settle_;
  StoreVersionWatch& versions_;
  mutable Mutex mutex_;
  std::map<Key, Entry> entries_ GUARDED_BY(mutex_);
  uint64_t kept_ GUARDED_BY(mutex_) = 0;
};

// The kept definitions of the process, shared by every page.
ChartDefinitions& keptChartDefinitions();

}  // namespace orvo
