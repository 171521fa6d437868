// What one stat tells of a file's version: which file it is (device and inode), its size and
// its modification and status-change times. Two equal versions are the same file, unchanged,
// as far as the file system's clock can tell (a rename, a new link or a change of mode moves
// the status-change time too).
//
// Thread safety: plain values; fileVersion() may be called from several threads at once.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace orvo {

struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  mode_t mode = 0;

  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The version a stat of the file gave.
inline FileVersion fileVersionOf(const struct stat& info) {
  return FileVersion{info.st_dev,  info.st_ino,  info.st_size,
                     info.st_mtim, info.st_ctim, info.st_mode};
}

// The version of the file at `path` (links followed), nullopt when it cannot be stat'ed.
inline std::optional<FileVersion> fileVersion(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return fileVersionOf(info);
}

// How long a file must have been unchanged before what was read of it is kept by its version.
inline constexpr std::chrono::seconds kFileSettleTime{2};

// True when neither the content nor the status of the file changed within `settle` before
// now (the system clock). Within one tick of the file system's clock a second change leaves the
// times as the first one set them, so a version younger than a tick may hide a later change;
// a version older than that cannot (the next change moves the status-change time).
inline bool settledFor(const FileVersion& version,
                       std::chrono::nanoseconds settle = kFileSettleTime) {
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  auto since = [](const timespec& t) { return seconds(t.tv_sec) + nanoseconds(t.tv_nsec); };
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return since(now) - std::max(since(version.modified), since(version.changed)) >= settle;
}

}  // namespace orvo
