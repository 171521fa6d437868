// SQLite files that the command line creates or fills directly: the data-access layer never
// creates a file, so making a new store or data source is done here.
#pragma once

#include <string>

namespace orvo {

// Creates the SQLite file `path` holding what `sql` builds. The file is built beside its
// final name and linked into place, so an existing file is never replaced (that is an
// error). Returns "" on success, else why it failed; nothing is left behind on failure.
std::string createDatabaseFile(const std::string& path, const std::string& sql);

// Runs `sql` (any number of statements) in one transaction on the existing file `path`.
std::string runOnDatabaseFile(const std::string& path, const std::string& sql);

}  // namespace orvo
