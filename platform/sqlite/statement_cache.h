// Prepared statements kept per SQLite handle, by their exact text: a chart page runs the same
// two statements again and again, and preparing them costs more than running them.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

class StatementCache {
 public:
  static constexpr size_t kCapacity = 32;

  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement kept for exactly `sql`, reset and without bindings, or nullptr when none is
  // kept. A statement taken is the caller's until it is kept again.
  sqlite3_stmt* take(std::string_view sql);
  // Keeps a statement for the next take of the same text; the oldest goes when full.
  void keep(std::string_view sql, sqlite3_stmt* stmt);

 private:
  struct Entry {
    std::string sql;
    sqlite3_stmt* stmt;
  };
  std::vector<Entry> entries_;  // the most recently kept last
};

}  // namespace orvo
