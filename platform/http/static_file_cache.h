// The static files of the web root with their bytes kept in memory, so that a file asked for
// again costs one stat instead of resolving every link of its path and reading it. A kept
// file is served only while its path still leads to the same file, unchanged: the same
// device and inode, size, modification and status-change times (a rename, a new link or a
// change of mode moves the status-change time too). A file changed within the last moments
// is not kept, since a second change within the file system's clock tick would leave its
// times as they were.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_version.h"
#include "platform/http/static_files.h"

namespace orvo {

class StaticFileCache {
 public:
  struct File {
    // Shared with the cache while the file is kept, and then changed by no one; a holder that
    // finds itself the only one (a file not kept) may take the bytes.
    std::shared_ptr<std::string> bytes;
    std::string_view contentType;
  };

  // Files of up to `fileLimit` bytes are kept, `totalLimit` in all (beyond it every kept file
  // is dropped and the cache fills again); files changed less than `settle` ago are read
  // every time.
  explicit StaticFileCache(StaticFiles files, size_t fileLimit = 1 << 20,
                           size_t totalLimit = 16 << 20,
                           std::chrono::seconds settle = kFileSettleTime);

  // The servable file for a percent-decoded request path (see StaticFiles::resolve), nullopt
  // when there is none or it cannot be read. Safe from several threads at once.
  std::optional<File> load(std::string_view decodedPath);

 private:
  struct Entry {
    FileVersion identity;
    File file;
  };
  static std::optional<FileVersion> identityOf(const std::string& path);
  void keep(const std::string& key, const FileVersion& identity, const File& file);

  const StaticFiles files_;
  const size_t fileLimit_;
  const size_t totalLimit_;
  const std::chrono::seconds settle_;
  std::mutex mutex_;  // guards the members below
  std::unordered_map<std::string, Entry> entries_;
  size_t bytes_ = 0;
};

}  // namespace orvo
