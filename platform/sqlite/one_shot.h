// SQLite set up for a process that runs one command and exits (`orvo-graph render`): the
// settings that pay off only over many pages are left out.
//
// Thread safety: call from the main thread before anything else uses SQLite; not to be called
// while another thread uses SQLite.
#pragma once

namespace orvo {

// Turns off, for this process, what a long-lived server gains from and a single page pays for:
// the memory statistics (a counter under a mutex at every allocation SQLite makes) and each
// connection's bulk allocation of page-cache lines up front (a page cache of about 90 KB
// written through when a file is first read, for the few pages a chart reads). Query results
// are the same. Returns false, changing nothing, when SQLite is already in use (the settings
// can only be made before its initialisation).
bool configureSqliteForOneShot();

}  // namespace orvo
