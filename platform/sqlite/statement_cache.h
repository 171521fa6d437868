// Prepared statements kept per SQLite handle, by their exact text: a chart page runs the same
// two statements again and again, and preparing them costs more than running them.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// The result columns of a statement as the engine last read them: each column's name and
// declared type as SQLite gave them (a column without a declared type has none), and the
// engine's own code for how its values are read; and the number of rows of that run. Kept
// with the statement, so that a run of a kept statement only compares the names and declared
// types instead of reading them anew, and makes room for its rows at once.
struct ColumnLayout {
  std::vector<std::string> names;
  std::vector<std::string> declared;
  std::vector<bool> hasDeclared;
  std::vector<int> readings;
  size_t rows = 0;  // 0: not known
  size_t size() const { return names.size(); }
};

class StatementCache {
 public:
  static constexpr size_t kCapacity = 32;

  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement kept for exactly `sql`, reset and without bindings, or nullptr when none is
  // kept; `layout` receives the columns kept with it (empty for none). A statement taken is
  // the caller's until it is kept again.
  sqlite3_stmt* take(std::string_view sql, ColumnLayout& layout);
  // Keeps a statement, with the columns of its last run, for the next take of the same text;
  // the oldest goes when full.
  void keep(std::string_view sql, sqlite3_stmt* stmt, ColumnLayout layout);

 private:
  struct Entry {
    std::string sql;
    sqlite3_stmt* stmt;
    ColumnLayout layout;
  };
  std::vector<Entry> entries_;  // the most recently kept last
};

}  // namespace orvo
