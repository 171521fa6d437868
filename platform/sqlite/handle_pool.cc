// The pool of idle SQLite handles, shared by every thread of the process.
#include "platform/sqlite/handle_pool.h"

#include <mutex>
#include <utility>
#include <vector>

namespace orvo {

namespace {

struct IdleHandle {
  SqliteFileId file;
  std::unique_ptr<SqliteHandle> handle;
};

struct Pool {
  std::mutex mutex;
  std::vector<IdleHandle> idle;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

std::unique_ptr<SqliteHandle> takePooledHandle(const SqliteFileId& file) {
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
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
  if (!sqlite3_get_autocommit(handle->db())) {
    sqlite3_exec(handle->db(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  size_t count = 0;
  for (const auto& idle : p.idle) count += idle.file == file;
  if (count < kIdleHandlesPerFile) p.idle.push_back({file, std::move(handle)});
  // else: closed here, when `handle` goes
}

}  // namespace orvo
