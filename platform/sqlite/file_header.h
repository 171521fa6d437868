// What the first bytes of a SQLite database file tell about where its changes are written.
//
// Thread safety: reads the file only; may be called from several threads at once.
#pragma once

#include <string>

namespace orvo {

// True when the file at `path` is a SQLite database whose committed changes are written into
// the file itself (a rollback journal), so that every change moves its modification and
// status-change times. False for a database in write-ahead-log mode (changes wait in the log
// beside it), for a file that is not a database and for one that cannot be read.
bool changesAreWrittenInPlace(const std::string& path);

}  // namespace orvo
