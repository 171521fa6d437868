// File watches: a stat at most once per interval, the last answer in between.
#include "platform/file_watch.h"

#include <utility>

namespace orvo {

// A table call locks the mutex, finds the path's FileWatch and lets it answer, so a stat runs with
// the lock held and calls for other paths wait for it.
FileWatch::FileWatch(std::string path, std::chrono::nanoseconds interval)
    : path_(std::move(path)), interval_(interval) {}

FileLook FileWatch::look() {
  const auto now = std::chrono::steady_clock::now();
  // With a one-second interval, a call 0.4 s after the last look gets the stored version, nullopt
  // included; at exactly 1 s the file is stat'ed again.
  if (lookedAt_ && now - *lookedAt_ < interval_) return FileLook{version_, false};
  version_ = fileVersion(path_);
  lookedAt_ = now;
  return FileLook{version_, true};
}

void FileWatch::seen(std::optional<FileVersion> version) {
  version_ = version;
  lookedAt_ = std::chrono::steady_clock::now();
}

FileWatchTable::FileWatchTable(std::chrono::nanoseconds interval, size_t capacity)
    : interval_(interval), capacity_(capacity) {}

FileWatch& FileWatchTable::watchOf(const std::string& path) {
  auto it = watches_.find(path);
  if (it != watches_.end()) return it->second;
  // Destroys every watch, so a reference from an earlier call must not be kept.
  if (watches_.size() >= capacity_) watches_.clear();
  return watches_.try_emplace(path, path, interval_).first->second;
}

FileLook FileWatchTable::look(const std::string& path) {
  MutexLock lock(mutex_);
  return watchOf(path).look();
}

void FileWatchTable::seen(const std::string& path, std::optional<FileVersion> version) {
  MutexLock lock(mutex_);
  watchOf(path).seen(version);
}

void FileWatchTable::forget(const std::string& path) {
  MutexLock lock(mutex_);
  // Searches directly because watchOf would add an unknown path and might clear a full table.
  auto it = watches_.find(path);
  if (it != watches_.end()) it->second.forget();
}

}  // namespace orvo
