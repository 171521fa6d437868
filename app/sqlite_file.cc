// Creating and filling SQLite files for new installations.
#include "app/sqlite_file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace orvo {

namespace {

// Runs sql on path, opened with `flags`; "" or the engine's message.
std::string run(const std::string& path, const std::string& sql, int flags) {
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "out of memory";
  } else {
    // Either all of `sql` takes effect or none of it. It must end its last statement with a
    // semicolon, or COMMIT would run into it, and must not open a transaction itself, since SQLite
    // does not nest BEGIN.
    std::string script = "BEGIN;\n" + sql + "\nCOMMIT;";
    char* message = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      error = message ? message : "statement failed";
      sqlite3_free(message);
    }
  }
  // Closing also rolls back a transaction that a failed statement left open, and releases the
  // handle of a failed open.
  sqlite3_close(db);
  return error;
}

}  // namespace

std::string createDatabaseFile(const std::string& path, const std::string& sql) {
  std::error_code ec;
  const std::string partial = path + ".new-" + std::to_string(::getpid());
  std::filesystem::remove(partial, ec);
  std::string error = run(partial, sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // Unlike rename, link fails with EEXIST when the name is taken, even if another process created
  // it meanwhile.
  if (error.empty() && ::link(partial.c_str(), path.c_str()) != 0) {
    error = errno == EEXIST ? "already exists" : std::strerror(errno);
  }
  // After a successful link the data stays reachable under `path`; only the extra name goes.
  std::filesystem::remove(partial, ec);
  return error.empty() ? "" : path + ": " + error;
}

std::string runOnDatabaseFile(const std::string& path, const std::string& sql) {
  std::string error = run(path, sql, SQLITE_OPEN_READWRITE);
  return error.empty() ? "" : path + ": " + error;
}

}  // namespace orvo
