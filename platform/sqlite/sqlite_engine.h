// The SQLite engine: one session over one existing database file.
//
// - A file that does not exist is an error; the session never creates a file.
// - Writers wait up to 5 seconds for a lock held by another connection.
// - One statement per execute(): a text with anything but blanks, ";" and comments after the
//   first statement is refused before anything runs.
// - Values are typed by the column's declared type (DataTypeEnum codes, see data.h); a column
//   without one (an expression) takes the storage class of its first non-null value.
// - Within a page (platform/page_bounds.h) a statement is interrupted at the page's deadline
//   as at the statement time limit, no text or blob may be longer than the page's byte limit
//   (SQLITE_LIMIT_LENGTH), and the rows read count against the page's bytes.
// - A file marked as converted from Jet (platform/sqlite/jet_mark.h) reads every statement
//   given to execute() in the Jet dialect (platform/sqlite/jet_dialect.h) and has the Jet
//   functions (platform/sqlite/jet_functions.h); every other file runs its statements as SQLite
//   reads them. The mark is read once per handle.
// A session is used by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/data.h"

namespace orvo {

// Opens the database file at `path` for reading and writing, or with kReadOnly under
// PRAGMA query_only (every statement that would change the file fails with "attempt to write
// a readonly database"; a handle from the pool is set either way, and no statement can set
// query_only itself: SqliteHandle::queryOnly). Fails with an engine error naming the path
// when it is not an existing regular file or not a database; a Jet (Access) file fails with a
// message naming it and the commands that convert it (orvo-graph convert-mdb, import).
// A kReadOnly open takes the file as this thread found it within the last second
// (platform/file_watch.h) when an idle handle of that file is pooled, so a file replaced or
// removed by another hand is read as it was for up to a second; rows changed in place are
// seen at once (SQLite checks the file's change counter at every read), and every other open
// stats the file. Files are opened through the engine's file layer
// (platform/sqlite/engine_vfs.h).
std::unique_ptr<EngineSession> openSqliteSession(const std::string& path,
                                                 DataAccess access = DataAccess::kReadWrite);

// Bounds the memory SQLite itself takes in the whole process, all connections together
// (sqlite3_hard_heap_limit64; 0: no limit): an allocation beyond it fails and the statement
// that asked for it fails with "out of memory". Safe from any thread.
void setSqliteHeapLimit(size_t bytes);

}  // namespace orvo
