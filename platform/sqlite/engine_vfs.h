// The file layer the engine opens its databases with: SQLite's own default one, with one
// question answered from memory. Each time a connection in rollback-journal mode starts to
// read, SQLite asks whether the database's write-ahead log ("-wal") exists, and on a page path
// the answer is nearly always the same failed stat. Here a log found missing is taken as
// missing for up to a second (per thread) without asking the file system again.
//
// Why that stays correct for other processes: a database in WAL mode says so in its header
// (file format bytes 18 and 19), which a connection reads at the start of every read
// transaction once the file's change counter shows another hand changed it (switching a file to
// WAL mode is written through the rollback journal, so it moves the counter). A connection that
// finds the header set opens the log there and then, whatever the existence check said; the
// check only serves a log left beside a header that was never set, which holds no committed
// rows. Every other question is passed on as it is asked: above all whether a rollback journal
// exists, since a journal left by a writer that died must be rolled back before anyone reads,
// and before anyone writes a journal of their own over it.
#pragma once

namespace orvo {

// How long a missing write-ahead log is taken as missing.
inline constexpr int kMissingLogSeconds = 1;

// The name of the file layer (registered on the first call, never as the default); pass it
// to sqlite3_open_v2. Safe from any thread.
const char* engineVfsName();

}  // namespace orvo
