// The engine's file layer: a copy of the default VFS whose access check remembers missing
// write-ahead logs. SQLite's own Unix variants are such copies (one set of functions, several
// VFS records), so every other function of the default VFS serves this record as it is.
#include "platform/sqlite/engine_vfs.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvo {
namespace {

constexpr char kName[] = "orvo-engine";
// Paths one thread remembers; beyond it the thread forgets them all and asks again.
constexpr size_t kRememberedPaths = 64;

using Clock = std::chrono::steady_clock;

sqlite3_vfs* defaultVfs = nullptr;  // set once, before the copy is registered
sqlite3_vfs engineVfs;

// When each log path was last found missing by this thread.
std::unordered_map<std::string, Clock::time_point>& missingLogs() {
  thread_local std::unordered_map<std::string, Clock::time_point> seen;
  return seen;
}

bool isLogPath(const char* path) {
  return path != nullptr && std::string_view(path).ends_with("-wal");
}

int accessChecked(sqlite3_vfs* /*self*/, const char* path, int flags, int* result) {
  if (flags != SQLITE_ACCESS_EXISTS || !isLogPath(path)) {
    return defaultVfs->xAccess(defaultVfs, path, flags, result);
  }
  auto& seen = missingLogs();
  const auto now = Clock::now();
  auto it = seen.find(path);
  if (it != seen.end() && now - it->second < std::chrono::seconds(kMissingLogSeconds)) {
    *result = 0;
    return SQLITE_OK;
  }
  const int rc = defaultVfs->xAccess(defaultVfs, path, flags, result);
  if (rc != SQLITE_OK || *result != 0) {
    if (it != seen.end()) seen.erase(it);
    return rc;
  }
  if (it != seen.end()) {
    it->second = now;
  } else {
    if (seen.size() >= kRememberedPaths) seen.clear();
    seen.emplace(path, now);
  }
  return rc;
}

void registerEngineVfs() {
  sqlite3_initialize();
  defaultVfs = sqlite3_vfs_find(nullptr);
  engineVfs = *defaultVfs;
  engineVfs.zName = kName;
  engineVfs.pNext = nullptr;
  engineVfs.xAccess = &accessChecked;
  sqlite3_vfs_register(&engineVfs, 0);
}

}  // namespace

const char* engineVfsName() {
  static std::once_flag once;
  std::call_once(once, registerEngineVfs);
  return kName;
}

}  // namespace orvo
