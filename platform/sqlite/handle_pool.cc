// The pool of idle SQLite handles, shared by every thread of the process.
#include "platform/sqlite/handle_pool.h"

#include <sys/stat.h>

#include <chrono>
#include <utility>
#include <vector>

#include "platform/thread_annotations.h"

namespace orvo {

namespace {

struct IdleHandle {
  SqliteFileId file;
  std::unique_ptr<SqliteHandle> handle;
};

struct Pool {
  Mutex mutex;
  std::vector<IdleHandle> idle GUARDED_BY(mutex);  // the longest idle first
  std::chrono::steady_clock::time_point lastSweep GUARDED_BY(mutex);
};

constexpr std::chrono::seconds kSweepInterval{1};

// True when the handle's file is no longer at its name (removed, or another file renamed
// into its place) or has changed since the handle last used it.
bool fileHasMoved(const IdleHandle& idle) {
  int moved = 0;
  int rc = sqlite3_file_control(idle.handle->db(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
  if (rc != SQLITE_OK || moved != 0) return true;
  const char* name = sqlite3_db_filename(idle.handle->db(), "main");
  return !name || currentFileId(name) != idle.file;
}

// Closes the moved ones among the idle handles.
void sweepLocked(Pool& p) REQUIRES(p.mutex) {
  std::erase_if(p.idle, [](const IdleHandle& idle) { return fileHasMoved(idle); });
  p.lastSweep = std::chrono::steady_clock::now();
}

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

SqliteHandle::SqliteHandle(sqlite3* db) : owner_{db} {
  if (db != nullptr) sqlite3_set_authorizer(db, &SqliteHandle::authorize, this);
}

int SqliteHandle::authorize(void* self, int action, const char* first, const char* second,
                            const char* /*database*/, const char* /*trigger*/) {
  auto* handle = static_cast<SqliteHandle*>(self);
  const bool setsQueryOnly = action == SQLITE_PRAGMA && first != nullptr && second != nullptr &&
                             sqlite3_stricmp(first, "query_only") == 0;
  return setsQueryOnly && !handle->settingQueryOnly_ ? SQLITE_DENY : SQLITE_OK;
}

bool SqliteHandle::setQueryOnly(bool on) {
  settingQueryOnly_ = true;
  int rc = sqlite3_exec(owner_.db, on ? "PRAGMA query_only=1" : "PRAGMA query_only=0", nullptr,
                        nullptr, nullptr);
  settingQueryOnly_ = false;
  if (rc != SQLITE_OK) return false;
  queryOnly_ = on;
  return true;
}

std::optional<SqliteFileId> currentFileId(const std::string& path) { return fileVersion(path); }

SqliteFileId fileIdOf(const struct stat& info) { return fileVersionOf(info); }

std::unique_ptr<SqliteHandle> takePooledHandle(const SqliteFileId& file) {
  Pool& p = pool();
  MutexLock lock(p.mutex);
  for (auto it = p.idle.rbegin(); it != p.idle.rend(); ++it) {
    if (it->file == file) {
      std::unique_ptr<SqliteHandle> handle = std::move(it->handle);
      p.idle.erase(std::next(it).base());
      return handle;
    }
  }
  return nullptr;
}

void givePooledHandle(const SqliteFileId& file, std::unique_ptr<SqliteHandle> handle) {
  if (!handle) return;
  if (sqlite3_db_readonly(handle->db(), "main") != 0) return;  // closed here
  if (!sqlite3_get_autocommit(handle->db())) {
    sqlite3_exec(handle->db(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Pool& p = pool();
  MutexLock lock(p.mutex);
  if (std::chrono::steady_clock::now() - p.lastSweep >= kSweepInterval) sweepLocked(p);
  size_t count = 0;
  for (const auto& idle : p.idle) count += idle.file == file;
  if (count >= kIdleHandlesPerFile) return;  // closed here, when `handle` goes
  if (p.idle.size() >= kIdleHandlesInAll) p.idle.erase(p.idle.begin());
  p.idle.push_back({file, std::move(handle)});
}

void sweepMovedHandles() {
  Pool& p = pool();
  MutexLock lock(p.mutex);
  sweepLocked(p);
}

size_t idleHandleCount() {
  Pool& p = pool();
  MutexLock lock(p.mutex);
  return p.idle.size();
}

namespace {

// True when closing the handle could still matter to its file: it changed rows, holds a
// transaction, or its file has a write-ahead log.
bool closeMatters(SqliteHandle& handle) {
  sqlite3* db = handle.db();
  if (sqlite3_total_changes64(db) != 0 || !sqlite3_get_autocommit(db)) return true;
  const char* name = sqlite3_db_filename(db, "main");
  if (name == nullptr || *name == '\0') return true;
  struct stat info {};
  return ::stat(sqlite3_filename_wal(name), &info) == 0;
}

}  // namespace

size_t leaveUnwrittenIdleHandlesOpen() {
  // Allocated once and never freed: the handles in it stay open until the process ends.
  static auto* leftOpen = new std::vector<std::unique_ptr<SqliteHandle>>();
  Pool& p = pool();
  MutexLock lock(p.mutex);
  size_t before = leftOpen->size();
  std::erase_if(p.idle, [](IdleHandle& idle) {
    if (closeMatters(*idle.handle)) return false;
    leftOpen->push_back(std::move(idle.handle));
    return true;
  });
  return leftOpen->size() - before;
}

}  // namespace orvo
