// The SQLite engine: one session over one existing database file.
//
// - A file that does not exist is an error; the session never creates a file.
// - Writers wait up to 5 seconds for a lock held by another connection.
// - One statement per execute(): a text with anything but blanks, ";" and comments after the
//   first statement is refused before anything runs.
// - Values are typed by the column's declared type (DataTypeEnum codes, see data.h); a column
//   without one (an expression) takes the storage class of its first non-null value.
// A session is used by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/data.h"

namespace orvo {

// Opens the database file at `path` for reading and writing, or with kReadOnly under
// PRAGMA query_only (every statement that would change the file fails with "attempt to write
// a readonly database"; a handle from the pool is set either way, and no statement can set
// query_only itself: SqliteHandle::queryOnly). Fails with an engine error naming the path
// when it is not an existing regular file or not a database.
std::unique_ptr<EngineSession> openSqliteSession(const std::string& path,
                                                 DataAccess access = DataAccess::kReadWrite);

}  // namespace orvo
