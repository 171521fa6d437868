// orvo-graph serve DIR: the installation DIR served over HTTP until SIGINT or SIGTERM.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace orvo {

// Serves the installation folder args[0] with the options that follow (see --help). Prints
// the address it listens on to `out`, runs until SIGINT or SIGTERM, then lets the running
// requests finish and returns 0. Returns 1 when it cannot listen, 2 on bad arguments.
// The two signals are handled by a thread of its own while it runs; call it from the
// program's main thread before other threads exist, so that none of them takes the signals.
int serveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The session keys the page binding of Graph fills by itself (the password and the
// forbidden-word list from the settings file): a new session holding only these is not kept.
std::vector<std::string> bindingSessionKeys();

// Raises the process's soft limit of open files to its hard limit, so that the connection
// limit, not the default of 1,024 descriptors, bounds the open connections. Returns the
// limit now in force (SIZE_MAX for none), 0 when it cannot be read.
size_t raiseOpenFileLimit();

// The connection limit that leaves room, within `openFiles` descriptors, for what the host
// opens besides its connections: `connections` when it fits, else fewer (at least 1). Beyond
// the descriptors, accepting would fail, and the host could no longer make room for a new
// visitor by closing an idle connection.
size_t connectionsWithin(size_t openFiles, size_t connections);

}  // namespace orvo
