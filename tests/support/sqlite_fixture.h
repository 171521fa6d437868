// Test helpers for data-access tests: SQLite files made and read with the SQLite library
// directly, so the layer under test checks itself against the engine.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace orvo::testing {

// Creates (or opens) the database file `path` and runs `script` on it.
inline void createSqliteDatabase(const std::string& path, const std::string& script) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
  char* message = nullptr;
  int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
  std::string error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(SQLITE_OK, rc) << error;
}

// The first column of the first row of a query on `path`; "<null>" for NULL, "<error>" when
// the query fails or returns no row.
inline std::string sqliteScalar(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::string value = "<error>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    value = text ? reinterpret_cast<const char*>(text) : "<null>";
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

}  // namespace orvo::testing
