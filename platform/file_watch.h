// A file's version looked at (one stat) at most once per look interval. Files read on every
// page (the settings file, a chart's data file) rarely change, and a stat per page of each of
// them repeats what the page before already found; a watch answers from its last look until
// the interval has passed, so a change made by someone else is seen within one interval. A
// writer that changed the file itself tells the watch what it now is (seen()), and is not
// kept waiting for its own change.
//
// The interval runs on the steady clock, read without a system call.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "platform/file_version.h"
#include "platform/thread_annotations.h"

namespace orvo {

// How long the answer of one look is taken as the file's version.
inline constexpr std::chrono::seconds kFileLookInterval{1};

// What a watch gave: the version (nullopt: the file could not be stat'ed at the last look) and
// whether this very call looked at the file.
struct FileLook {
  std::optional<FileVersion> version;
  bool looked = false;
};

// One file's watch. Used by one thread at a time; callers that share one guard it.
class FileWatch {
 public:
  explicit FileWatch(std::string path, std::chrono::nanoseconds interval = kFileLookInterval);

  const std::string& path() const { return path_; }

  // The version as of the last look; stats the file first when there was none or it was
  // `interval` or longer ago.
  FileLook look();

  // Takes `version` as a look made now (the caller's own stat after it changed the file).
  void seen(std::optional<FileVersion> version);

  // Makes the next look() stat the file.
  void forget() { lookedAt_.reset(); }

 private:
  std::string path_;
  std::chrono::nanoseconds interval_;
  std::optional<FileVersion> version_;
  std::optional<std::chrono::steady_clock::time_point> lookedAt_;
};

// Watches by path, made on first use, for callers that meet files by name. At most
// `capacity` paths are watched; a new one beyond that forgets all the others (they are
// looked at again on their next use). Safe from several threads at once.
class FileWatchTable {
 public:
  explicit FileWatchTable(std::chrono::nanoseconds interval = kFileLookInterval,
                          size_t capacity = 256);

  FileLook look(const std::string& path);
  void seen(const std::string& path, std::optional<FileVersion> version);
  void forget(const std::string& path);

 private:
  FileWatch& watchOf(const std::string& path) REQUIRES(mutex_);

  const std::chrono::nanoseconds interval_;
  const size_t capacity_;
  Mutex mutex_;
  std::map<std::string, FileWatch, std::less<>> watches_ GUARDED_BY(mutex_);
};

}  // namespace orvo
