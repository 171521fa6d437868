// Open SQLite handles kept for reuse, per database file. Opening a file and reading its schema
// costs more than a small chart page, and every page opens its connections anew, so a closed
// session's handle, with its prepared statements, waits here for the next open of the same
// file.
//
// A handle is only reused for the very file it was opened on, as it was then: files are told apart
// by device, inode, size and modification and status-change times, read at every open, so a file
// that was replaced (renamed into place, or truncated and written again under the same inode) gets
// fresh handles and a removed file is an error before the pool is asked. A handle that changed its
// file itself is given back under the file's new state. Idle handles of a file that was removed or
// changed since are closed by a sweep, so they keep neither descriptors nor the old file's disk
// space. A handle that could only open its file read-only is not kept, so that a file made writable
// later is written by the next connection. Handles are handed to one session at a time; a handle
// given back with an open transaction is rolled back first.
//
// Thread safety: the pool is one per process, guarded by its own mutex; taking and giving
// back handles is safe from any thread. A SqliteHandle belongs to one thread at a time.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_version.h"
#include "platform/sqlite/statement_cache.h"

namespace orvo {

// A database file as a handle knows it; the status-change time moves with every write.
using SqliteFileId = FileVersion;

// The file's identity as it is now; nullopt when it cannot be read (removed).
std::optional<SqliteFileId> currentFileId(const std::string& path);
// The identity a stat of the file gave.
SqliteFileId fileIdOf(const struct stat& info);

// One open handle and the statements prepared on it. Closes both when destroyed, the
// statements first (members go in reverse order).
class SqliteHandle {
 public:
  // Takes `db` (may be null) and installs the authorizer that keeps PRAGMA query_only to
  // setQueryOnly.
  explicit SqliteHandle(sqlite3* db);

  sqlite3* db() const { return owner_.db; }
  StatementCache& statements() { return statements_; }

  // PRAGMA query_only as setQueryOnly left it (off for a new handle). No statement run on the
  // handle can change it: a query_only pragma with a value is refused ("not authorized")
  // unless setQueryOnly runs it, so the state is known without asking the engine, whose
  // setting of a flag pragma expires every prepared statement.
  bool queryOnly() const { return queryOnly_; }
  // Sets PRAGMA query_only; false, with the engine's message on the handle, when it failed.
  bool setQueryOnly(bool on);

  // True when the handle's file was converted from a Jet file (platform/sqlite/jet_mark.h):
  // its statements are read in the Jet dialect and the Jet functions are registered on it.
  // Decided once, when the handle is opened; a pooled handle keeps it.
  bool jetDialect() const { return jetDialect_; }
  void setJetDialect() { jetDialect_ = true; }

 private:
  static int authorize(void* self, int action, const char* first, const char* second,
                       const char* database, const char* trigger);

  struct Owner {
    sqlite3* db;
    ~Owner() { sqlite3_close_v2(db); }
    Owner(sqlite3* handle) : db(handle) {}
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
  };
  Owner owner_;
  StatementCache statements_;
  bool queryOnly_ = false;
  bool jetDialect_ = false;
  bool settingQueryOnly_ = false;  // setQueryOnly's own pragma is being prepared
};

// Idle handles kept per file and in all at most; more are closed when given back (in all: the
// longest idle first).
inline constexpr size_t kIdleHandlesPerFile = 16;
inline constexpr size_t kIdleHandlesInAll = 64;

// An idle handle of the file, or nullptr when there is none.
std::unique_ptr<SqliteHandle> takePooledHandle(const SqliteFileId& file);

// Gives a handle back for reuse (or closes it when the file has enough idle handles). Sweeps
// the pool at most once a second.
void givePooledHandle(const SqliteFileId& file, std::unique_ptr<SqliteHandle> handle);

// Closes the idle handles whose file was removed, replaced or changed since they last used it.
void sweepMovedHandles();

// The number of idle handles.
size_t idleHandleCount();

// For a process about to exit after reading: moves the idle handles that changed no row of
// their file, on a file without a write-ahead log, out of the pool into a list that is never
// destroyed, so that the exit does not close them one by one (closing such a handle only frees
// memory and the descriptor, which the kernel does at exit anyway; the file is left as the last
// commit made it). A handle that changed rows, or one on a file with a write-ahead log (whose
// last close checkpoints and removes the log), stays in the pool and is closed at exit as
// before. The handles left open are still reachable, so leak checkers do not report them.
// Returns how many were left open. Not for a process that goes on using the pool's files.
size_t leaveUnwrittenIdleHandlesOpen();

}  // namespace orvo
