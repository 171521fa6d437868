// The Jet dialect: any text rewrites without harm, a text that holds nothing the dialect reads
// differently comes back as it was, and the rewritten statement runs (reading only, with the
// Jet functions registered, a bounded number of steps) on an in-memory database.
#include <sqlite3.h>

#include <string>

#include "platform/sqlite/jet_dialect.h"
#include "platform/sqlite/jet_functions.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Only reading and calling functions; no attaching of files, no writing.
int readOnly(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

int stopAfterAWhile(void* count) { return ++*static_cast<int*>(count) > 2000 ? 1 : 0; }

// True when the text holds a character or a word the dialect rewrites.
bool mayBeRewritten(std::string_view sql) {
  if (sql.find_first_of("#\"&\\/+-") != std::string_view::npos) return true;
  std::string lower;
  for (char c : sql) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* word :
       {"mod", "true", "false", "top", "distinctrow", "left", "right", "isnull"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

void run(const std::string& sql) {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    sqlite3_open(":memory:", &handle);
    sqlite3_exec(handle, "CREATE TABLE t (a INTEGER, b TEXT, d TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "INSERT INTO t VALUES (1, 'Apple', '2026-01-31'), (NULL, NULL, NULL)",
                 nullptr, nullptr, nullptr);
    orvo::fuzz::check(orvo::registerJetFunctions(handle), "the functions register");
    sqlite3_set_authorizer(handle, readOnly, nullptr);
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 1 << 20);
    return handle;
  }();
  int count = 0;
  sqlite3_progress_handler(db, 100, stopAfterAWhile, &count);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) ==
      SQLITE_OK) {
    for (int rows = 0; rows < 100 && sqlite3_step(stmt) == SQLITE_ROW; ++rows) {
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view jet = orvo::fuzz::asText(data, size);
  std::string sql = orvo::jetToSqlite(jet);
  if (!mayBeRewritten(jet)) orvo::fuzz::check(sql == jet, "a text with nothing Jet's is kept");
  run(sql);
  return 0;
}
