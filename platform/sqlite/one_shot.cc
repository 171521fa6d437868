// SQLite's process-wide settings for a one-shot command.
#include "platform/sqlite/one_shot.h"

#include <sqlite3.h>

namespace orvo {

bool configureSqliteForOneShot() {
  // sqlite3_config answers SQLITE_MISUSE once SQLite has been initialised.
  if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK) return false;
  // No memory of its own (null), and no lines allocated in bulk (0): each connection takes
  // its cache lines from the heap as it reads pages.
  return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
}

}  // namespace orvo
