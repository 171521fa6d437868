// The data layer in a process that runs one command and exits (`orvo-graph render`): the
// engines are set up for a page's worth of reading, and the sessions they pool are left for
// the exit to release instead of being closed one by one. The program asks for this here; how
// each engine does it stays behind the data layer.
//
// Thread safety: call both from the main thread, prepareDataForOneCommand before anything
// opens a data source, leaveIdleDataSessionsToTheExit after the command's last use of one.
#pragma once

#include <cstddef>

namespace orvo {

// Leaves out, for this process, what only pays off over many pages (SQLite: its memory
// statistics and each connection's page cache allocated up front). Query results are the same.
// Returns false, changing nothing, when the data layer is already in use.
bool prepareDataForOneCommand();

// For the end of such a command: the idle pooled sessions whose closing would only free memory
// and a descriptor (they changed nothing) stay open until the process exits; a session whose
// closing still matters to its file is closed at exit as before. Returns how many were left
// open. Not for a process that goes on using the data layer.
size_t leaveIdleDataSessionsToTheExit();

}  // namespace orvo
