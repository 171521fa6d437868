// What the first bytes of a database file tell: where a SQLite file's changes are written, and
// whether a file is a Jet (Access) file rather than a SQLite one.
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

// True when the file at `path` is a Jet or ACE (Access) database: bytes 4 to 19 of its first
// page read "Standard Jet DB" or "Standard ACE DB" with a terminating zero. False for every
// other file and for one that cannot be read.
bool isJetDatabase(const std::string& path);

}  // namespace orvo
