// What one stat tells of a file's version: which file it is (device and inode), its size and
// its modification and status-change times. Two equal versions are the same file, unchanged,
// as far as the file system's clock can tell (a rename, a new link or a change of mode moves
// the status-change time too).
//
// Thread safety: plain values; fileVersion() may be called from several threads at once.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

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

}  // namespace orvo
