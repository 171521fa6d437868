// importChartRows: the old columns are matched against the new table's own column list and
// the rows written with one prepared statement.
#include "migrate/store_import.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/row_statements.h"
#include "platform/sqlite/transient_bytes.h"
#include "platform/text.h"

namespace orvo {

namespace {

// One deleter serves both handle types, the overload following the pointer. In importChartRows the
// statement is declared after the database, so it is destroyed first: finalize runs before close.
struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

void run(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("the new store: ") + sqlite3_errmsg(db));
  }
}

std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, Closer> stmt(raw);
  if (raw)
    sqlite3_bind_text(raw, 1, table.data(), static_cast<int>(table.size()), kSqliteCopiesBytes);
  std::vector<std::string> names;
  while (raw && sqlite3_step(raw) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
  }
  return names;
}

// A value holding none of the four types is Null. Empty text and empty blobs stay distinct from
// Null, because data() of a std::string is never a null pointer.
void bind(sqlite3_stmt* stmt, int at, const JetValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) {
    sqlite3_bind_int64(stmt, at, *i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    sqlite3_bind_double(stmt, at, *d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(stmt, at, s->data(), int(s->size()), kSqliteCopiesBytes);
  } else if (const auto* b = std::get_if<JetBlob>(&value)) {
    sqlite3_bind_blob(stmt, at, b->bytes.data(), int(b->bytes.size()), kSqliteCopiesBytes);
  } else {
    sqlite3_bind_null(stmt, at);
  }
}

}  // namespace

StoreImport importChartRows(const JetFile& old, const std::string& storePath) {
  StoreImport result;
  bool hasCharts = false;
  for (const std::string& name : old.tableNames()) {
    if (name == kChartTable)
      hasCharts = true;
    else
      result.otherTables.push_back(name);
  }
  if (!hasCharts)
    throw std::runtime_error(std::string("the old store has no table ") + kChartTable);
  JetTableInfo table = old.table(kChartTable);

  sqlite3* rawDb = nullptr;
  // Without the create flag, a missing file is an error instead of a new empty database.
  int rc = sqlite3_open_v2(storePath.c_str(), &rawDb, SQLITE_OPEN_READWRITE, nullptr);
  // Ownership is taken before rc is checked, since SQLite usually hands back a handle that must be
  // closed even when opening fails.
  std::unique_ptr<sqlite3, Closer> db(rawDb);
  if (rc != SQLITE_OK) throw std::runtime_error(storePath + " cannot be opened");
  const std::vector<std::string> targets = columnsOf(rawDb, kChartTable);

  // For each old column, the new column it goes to, if any.
  std::vector<std::optional<std::string>> mapped;
  std::string names, marks;
  // Old columns ID, X, Name against new id, name give two names, the marks "?, ?" and mapped =
  // {id, none, name}: mapped keeps a slot for the skipped column so that it lines up with the row
  // values.
  for (const JetColumnInfo& column : table.columns) {
    std::optional<std::string> target;
    for (const std::string& t : targets) {
      if (lowerText(t) == lowerText(column.name)) target = t;
    }
    if (!target)
      result.unknownColumns.push_back(column.name);
    else {
      names += (names.empty() ? "" : ", ") + doubleQuotedName(*target);
      marks += marks.empty() ? "?" : ", ?";
    }
    mapped.push_back(target);
  }
  if (names.empty()) throw std::runtime_error("the old 图表 has none of the store's columns");

  // Any exception before COMMIT, including one from readRows after some rows were written, closes
  // the connection, and SQLite then rolls the transaction back.
  run(rawDb, "BEGIN");
  sqlite3_stmt* rawInsert = nullptr;
  sqlite3_prepare_v2(
      rawDb,
      ("INSERT INTO " + doubleQuotedName(kChartTable) + " (" + names + ") VALUES (" + marks + ")")
          .c_str(),
      -1, &rawInsert, nullptr);
  std::unique_ptr<sqlite3_stmt, Closer> insert(rawInsert);
  if (!rawInsert) throw std::runtime_error(std::string("the new store: ") + sqlite3_errmsg(rawDb));
  old.readRows(kChartTable, [&](const std::vector<JetValue>& values) {
    int at = 0;
    for (size_t k = 0; k < values.size(); ++k) {
      // Parameters count only mapped columns: with {id, none, name}, values[0] goes to parameter 1
      // and values[2] to 2. Each row rebinds them all, so nothing carries over.
      if (mapped[k]) bind(rawInsert, ++at, values[k]);
    }
    int step = sqlite3_step(rawInsert);
    // The reset readies the statement for the next row; after a failed step it reports the same
    // error again, so sqlite3_errmsg below still describes that failure.
    sqlite3_reset(rawInsert);
    if (step != SQLITE_DONE) {
      throw std::runtime_error(std::string("a chart of the old store: ") + sqlite3_errmsg(rawDb));
    }
    ++result.charts;
  });
  run(rawDb, "COMMIT");
  return result;
}

}  // namespace orvo
