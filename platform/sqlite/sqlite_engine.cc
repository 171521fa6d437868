// The SQLite engine session: single statements with typed results, and the parameterised
// INSERT/UPDATE/SELECT of updatable recordsets. Identifiers in generated statements are
// always quoted; values are always bound, never spliced into the text.
#include "platform/sqlite/sqlite_engine.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/column_values.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/file_watch.h"
#include "platform/metrics.h"
#include "platform/page_bounds.h"
#include "platform/result_bounds.h"
#include "platform/row_statements.h"
#include "platform/sqlite/engine_vfs.h"
#include "platform/sqlite/file_header.h"
#include "platform/sqlite/handle_pool.h"
#include "platform/sqlite/jet_dialect.h"
#include "platform/sqlite/jet_functions.h"
#include "platform/sqlite/jet_mark.h"
#include "platform/sqlite/transient_bytes.h"
#include "platform/statement_check.h"
#include "platform/statement_timeout.h"
#include "platform/text.h"

namespace orvo {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr std::string_view kRowNotFound =
    "Row cannot be located for updating. Some values may have been changed since it was last "
    "read.";

// The error for a Jet file met where a SQLite file is expected: what it is and how to carry
// it over.
std::string jetFileMessage(const std::string& path) {
  return "'" + path +
         "' is a Jet (Access .mdb) database file, not a SQLite file: convert it with "
         "'orvo-graph convert-mdb " +
         path +
         " NEW.db' and name the new file as the data source, or carry the whole installation "
         "over with 'orvo-graph import OLD DIR'.";
}

// How the values of a column are read, chosen by its declared type.
enum class ColumnKind {
  kUndeclared,  // no declared type, or one no rule names: the storage class decides
  kSmallInt,
  kBigInt,
  kInt,
  kChar,
  kText,
  kReal,
  kNumeric,
  kDate,
  kBool,
  kBlob,
};

struct KindRule {
  std::string_view word;
  ColumnKind kind;
  int32_t code;
};

// The first rule whose word the declared type contains (without regard to case) decides,
// so SMALLINT and BIGINT come before INT and DATETIME falls under TIME.
constexpr KindRule kKindRules[] = {
    {"SMALLINT", ColumnKind::kSmallInt, adtype::kSmallInt},
    {"BIGINT", ColumnKind::kBigInt, adtype::kBigInt},
    {"INT", ColumnKind::kInt, adtype::kInteger},
    {"CHAR", ColumnKind::kChar, adtype::kVarWChar},
    {"TEXT", ColumnKind::kText, adtype::kLongVarWChar},
    {"CLOB", ColumnKind::kText, adtype::kLongVarWChar},
    {"MEMO", ColumnKind::kText, adtype::kLongVarWChar},
    {"REAL", ColumnKind::kReal, adtype::kDouble},
    {"FLOA", ColumnKind::kReal, adtype::kDouble},
    {"DOUB", ColumnKind::kReal, adtype::kDouble},
    {"NUMERIC", ColumnKind::kNumeric, adtype::kNumeric},
    {"DEC", ColumnKind::kNumeric, adtype::kNumeric},
    {"DATE", ColumnKind::kDate, adtype::kDate},
    {"TIME", ColumnKind::kDate, adtype::kDate},
    {"BOOL", ColumnKind::kBool, adtype::kBoolean},
    {"BLOB", ColumnKind::kBlob, adtype::kLongVarBinary},
};

const KindRule* ruleOfDeclaredType(const char* declared) {
  if (declared == nullptr) return nullptr;
  std::string upper(declared);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const KindRule& rule : kKindRules) {
    if (upper.find(rule.word) != std::string::npos) return &rule;
  }
  return nullptr;
}

// The type code of a column without a declared type, by its first non-null storage class.
int32_t codeOfStorageClass(int storage) {
  switch (storage) {
    case SQLITE_INTEGER:
      return adtype::kInteger;
    case SQLITE_FLOAT:
      return adtype::kDouble;
    case SQLITE_BLOB:
      return adtype::kLongVarBinary;
    default:
      return adtype::kVarWChar;  // text, or only nulls
  }
}

// True when the statement's columns have the names and declared types of `layout`.
bool sameLayout(sqlite3_stmt* stmt, int count, const ColumnLayout& layout) {
  if (layout.size() != static_cast<size_t>(count)) return false;
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const char* declared = sqlite3_column_decltype(stmt, i);
    if (layout.names[i] != (name ? name : "")) return false;
    if (layout.hasDeclared[i] != (declared != nullptr)) return false;
    if (declared != nullptr && layout.declared[i] != declared) return false;
  }
  return true;
}

// The statement's columns as SQLite gives them now; a reading is the index of the rule of
// the declared type, -1 for none.
ColumnLayout readLayout(sqlite3_stmt* stmt, int count) {
  ColumnLayout layout;
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const char* declared = sqlite3_column_decltype(stmt, i);
    layout.names.emplace_back(name ? name : "");
    layout.hasDeclared.push_back(declared != nullptr);
    layout.declared.emplace_back(declared ? declared : "");
    const KindRule* rule = ruleOfDeclaredType(declared);
    layout.readings.push_back(rule ? static_cast<int>(rule - kKindRules) : -1);
  }
  return layout;
}

std::string columnText(sqlite3_stmt* stmt, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  int size = sqlite3_column_bytes(stmt, i);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// A value by its storage class alone. A blob is written as empty text.
Variant naturalValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return wholeValue(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return Variant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
      return Variant(columnText(stmt, i));
    case SQLITE_BLOB:
      return Variant(std::string());
    default:
      return Variant::null();
  }
}

// A value by its column's kind. A value the kind cannot hold (a text in a number column)
// keeps the kind of its storage class, so nothing stored is lost.
Variant columnValue(sqlite3_stmt* stmt, int i, ColumnKind kind) {
  int storage = sqlite3_column_type(stmt, i);
  if (storage == SQLITE_NULL) return Variant::null();
  bool isNumber = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
  switch (kind) {
    case ColumnKind::kSmallInt:
      if (storage == SQLITE_INTEGER) return smallValue(sqlite3_column_int64(stmt, i));
      break;
    case ColumnKind::kChar:
    case ColumnKind::kText:
      if (storage != SQLITE_BLOB) return Variant(columnText(stmt, i));
      break;
    case ColumnKind::kReal:
      if (isNumber) return Variant(sqlite3_column_double(stmt, i));
      break;
    case ColumnKind::kNumeric:
      if (storage == SQLITE_FLOAT) return numericValue(sqlite3_column_double(stmt, i));
      break;
    case ColumnKind::kDate:
      if (storage == SQLITE_TEXT) {
        std::string text = columnText(stmt, i);
        if (auto days = parseDate(text)) return Variant::date(*days);
        return Variant(std::move(text));
      }
      break;
    case ColumnKind::kBool:
      if (isNumber) return Variant(sqlite3_column_double(stmt, i) != 0);
      break;
    case ColumnKind::kBlob:
      return Variant(std::string());
    default:
      break;
  }
  return naturalValue(stmt, i);
}

// While it lives, the statements of `db` are interrupted once they have run longer than
// the statement time limit (see statement_timeout.h) or the current page's deadline has passed
// (see page_bounds.h), whichever comes first.
class StatementDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit StatementDeadline(sqlite3* db) : db_(db), page_(currentPageBounds()) {
    std::chrono::milliseconds limit = statementTimeout();
    if (limit.count() > 0) statementEnd_ = Clock::now() + limit;
    if (page_ && page_->deadline()) pageEnd_ = *page_->deadline();
    if (!statementEnd_ && !pageEnd_) return;
    end_ = statementEnd_ ? *statementEnd_ : *pageEnd_;
    if (pageEnd_ && *pageEnd_ < end_) end_ = *pageEnd_;
    sqlite3_progress_handler(db_, 1000, &StatementDeadline::passed, this);
    armed_ = true;
  }
  ~StatementDeadline() {
    if (armed_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  StatementDeadline(const StatementDeadline&) = delete;
  StatementDeadline& operator=(const StatementDeadline&) = delete;

  bool fired() const { return fired_; }

  // The error of an interrupted statement: the page's when its deadline came first.
  [[noreturn]] void raiseInterrupted() const {
    if (pageEnd_ && (!statementEnd_ || *pageEnd_ <= *statementEnd_)) {
      page_->noteExceeded();
      raise(kPageTimedOut, page_->timeText());
    }
    processMetrics().statementTimeouts.add();
    raise(errc::kEngine, statementTimeoutText());
  }

 private:
  static int passed(void* self) {
    auto* deadline = static_cast<StatementDeadline*>(self);
    deadline->fired_ = Clock::now() >= deadline->end_;
    return deadline->fired_ ? 1 : 0;
  }

  sqlite3* db_;
  PageBounds* page_;
  std::optional<Clock::time_point> statementEnd_, pageEnd_;
  Clock::time_point end_;
  bool armed_ = false;
  bool fired_ = false;
};

// The longest text or blob a statement may make: the current page's byte limit, or SQLite's
// own largest outside a page and for a page without one.
int lengthLimit() {
  PageBounds* page = currentPageBounds();
  const size_t bytes = page ? page->byteLimit() : 0;
  constexpr int kLargest = std::numeric_limits<int>::max();  // SQLite cuts it to its own
  return bytes == 0 || bytes > static_cast<size_t>(kLargest) ? kLargest : static_cast<int>(bytes);
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

class SqliteSession : public EngineSession {
 public:
  SqliteSession(std::unique_ptr<SqliteHandle> handle, std::string path, SqliteFileId file)
      : db_(handle->db()),
        handle_(std::move(handle)),
        path_(std::move(path)),
        file_(file),
        changesAtStart_(sqlite3_total_changes64(db_)) {}
  // A handle that opened without error goes back to the pool; a failed one is closed. A
  // handle that wrote nothing goes back under the file's state at open: when another hand
  // changed or replaced the file since, no later open finds that state again, so the handle
  // is never reused and the pool's sweep closes it. A handle that changed the file itself
  // goes back under the file's new state, which takes the one stat a reading page is spared.
  ~SqliteSession() override {
    if (!pooled_) return;
    if (sqlite3_total_changes64(db_) == changesAtStart_) {
      givePooledHandle(file_, std::move(handle_));
      return;
    }
    std::optional<SqliteFileId> now = currentFileId(path_);
    if (now) givePooledHandle(*now, std::move(handle_));
  }
  void allowPooling() { pooled_ = true; }

  // Sets PRAGMA query_only as the caller asks: a handle from the pool has what its last
  // session asked for. Setting the pragma expires every statement prepared on the handle, so
  // it is set only when it differs.
  void setAccess(DataAccess access) {
    const bool readOnly = access == DataAccess::kReadOnly;
    if (handle_->queryOnly() != readOnly && !handle_->setQueryOnly(readOnly)) {
      failWithEngineMessage();
    }
  }

  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  // Reads the schema once, so that a file that is not a database fails at open (a Jet file
  // with a message that says how to convert it), and reads the file's application id: a file
  // converted from Jet gets the Jet functions and reads its statements in the Jet dialect.
  void checkDatabase() {
    int32_t applicationId = 0;
    try {
      Statement stmt = prepare(
          "SELECT (SELECT count(*) FROM sqlite_master), application_id FROM "
          "pragma_application_id");
      while (step(stmt.get())) applicationId = sqlite3_column_int(stmt.get(), 1);
    } catch (const ScriptError&) {
      if (isJetDatabase(path_)) raise(errc::kEngine, jetFileMessage(path_));
      throw;
    }
    if (applicationId != kConvertedFromJetApplicationId) return;
    if (!registerJetFunctions(db_)) failWithEngineMessage();
    handle_->setJetDialect();
  }

  // A statement that ran to its end is kept prepared for the next run of the same text; only
  // texts that passed the single-statement check are ever kept.
  ResultData execute(std::string_view sql) override {
    if (sql.data() == nullptr) sql = "";
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, lengthLimit());
    ColumnLayout layout;
    Statement stmt(handle_->statements().take(sql, layout));
    if (!stmt) {
      // A statement on a file converted from Jet is prepared as its Jet reading gives it.
      std::string jet = handle_->jetDialect() ? jetToSqlite(sql) : std::string();
      std::string_view text = handle_->jetDialect() ? std::string_view(jet) : sql;
      const char* tail = nullptr;
      stmt = prepare(text, &tail);
      if (!stmt) raise(errc::kEngine, std::string(kNoCommandText));
      std::string_view rest(tail, static_cast<size_t>(text.data() + text.size() - tail));
      if (!onlyBlanksAndComments(rest)) raise(errc::kEngine, std::string(kTrailingStatementText));
    }
    ResultData result;
    {
      StatementDeadline deadline(db_);
      try {
        result = readResult(stmt.get(), layout);
      } catch (const ScriptError&) {
        if (deadline.fired()) deadline.raiseInterrupted();
        throw;
      }
    }
    handle_->statements().keep(sql, stmt.release(), std::move(layout));
    return result;
  }

  std::string primaryKey(std::string_view table) override {
    Statement stmt = prepare("SELECT name FROM pragma_table_info(?) WHERE pk > 0");
    bind(stmt.get(), 1, Variant(table));
    std::vector<std::string> keys;
    while (step(stmt.get())) keys.push_back(columnText(stmt.get(), 0));
    // A key of several columns does not name one row by one value.
    return keys.size() == 1 ? keys.front() : std::string();
  }

  Variant insertRow(std::string_view table, const std::vector<std::string>& columns,
                    const std::vector<Variant>& values, std::string_view keyColumn) override {
    Statement stmt = prepare(insertStatement(doubleQuotedName, table, columns));
    bindAll(stmt.get(), values, 1);
    while (step(stmt.get())) {
    }
    return insertedKey(table, columns, values, keyColumn);
  }

  void updateRow(std::string_view table, const std::vector<std::string>& columns,
                 const std::vector<Variant>& values, std::string_view keyColumn,
                 const Variant& key) override {
    if (columns.empty()) return;
    Statement stmt = prepare(updateStatement(doubleQuotedName, table, columns, keyColumn));
    int next = bindAll(stmt.get(), values, 1);
    bind(stmt.get(), next, key);
    while (step(stmt.get())) {
    }
    // The row was deleted or its key changed since it was read: nothing was written.
    if (sqlite3_changes(db_) == 0) raise(errc::kEngine, std::string(kRowNotFound));
  }

  ResultData selectRow(std::string_view table, std::string_view keyColumn,
                       const Variant& key) override {
    Statement stmt = prepare(selectRowStatement(doubleQuotedName, table, keyColumn));
    bind(stmt.get(), 1, key);
    ColumnLayout layout;
    return readResult(stmt.get(), layout);
  }

 private:
  [[noreturn]] void failWithEngineMessage() {
    raise(errc::kEngine, std::string(sqlite3_errmsg(db_)));
  }

  // Prepares the first statement of `sql`; null when the text holds no statement.
  Statement prepare(std::string_view sql, const char** tail = nullptr) {
    if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
      raise(errc::kEngine, "string or blob too big");
    }
    if (sql.data() == nullptr) sql = "";
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, lengthLimit());
    sqlite3_stmt* raw = nullptr;
    const char* end = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, &end);
    Statement stmt(raw);
    if (rc != SQLITE_OK) failWithEngineMessage();
    if (tail) *tail = end ? end : sql.data() + sql.size();
    return stmt;
  }

  // One step: true for a row, false when the statement is done; an error is raised.
  bool step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    failWithEngineMessage();
  }

  void bind(sqlite3_stmt* stmt, int index, const Variant& value) {
    int rc = SQLITE_OK;
    switch (value.type()) {
      case VarType::Empty:
      case VarType::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
      case VarType::Integer:
        rc = sqlite3_bind_int64(stmt, index, value.integer());
        break;
      case VarType::Long:
        rc = sqlite3_bind_int64(stmt, index, value.lng());
        break;
      case VarType::Double:
        rc = sqlite3_bind_double(stmt, index, value.dbl());
        break;
      case VarType::Boolean:
        rc = sqlite3_bind_int(stmt, index, value.boolean() ? 1 : 0);
        break;
      case VarType::Date:
        rc = bindText(stmt, index, dateText(value.dateDays()));
        break;
      case VarType::String:
        rc = bindText(stmt, index, value.str());
        break;
      case VarType::Object:
        rc = bindText(stmt, index, CStr(value));
        break;
      case VarType::Array:
        raise(errc::kTypeMismatch);
    }
    if (rc != SQLITE_OK) failWithEngineMessage();
  }

  static int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), kSqliteCopiesBytes,
                               SQLITE_UTF8);
  }

  // Binds values to the parameters from `first` on; returns the next parameter's index.
  int bindAll(sqlite3_stmt* stmt, const std::vector<Variant>& values, int first) {
    int index = first;
    for (const Variant& value : values) bind(stmt, index++, value);
    return index;
  }

  // The key of the row just inserted: the value given for the key column, else the one the
  // engine assigned (found through the rowid); the rowid itself for a table without key.
  Variant insertedKey(std::string_view table, const std::vector<std::string>& columns,
                      const std::vector<Variant>& values, std::string_view keyColumn) {
    sqlite3_int64 rowid = sqlite3_last_insert_rowid(db_);
    if (keyColumn.empty()) return wholeValue(rowid);
    for (size_t i = 0; i < columns.size(); ++i) {
      // A Null key lets the engine assign one, as an absent one does.
      if (equalsNoCase(columns[i], keyColumn) && !values[i].isNull() && !values[i].isEmpty()) {
        return values[i];
      }
    }
    Statement stmt = prepare("SELECT " + doubleQuotedName(keyColumn) + " FROM " +
                             doubleQuotedName(table) + " WHERE rowid=?");
    bind(stmt.get(), 1, wholeValue(rowid));
    return step(stmt.get()) ? naturalValue(stmt.get(), 0) : Variant::null();
  }

  // The columns are read after the first step: a statement kept prepared is prepared again
  // inside that step when the schema has changed, and only then has the columns of the
  // schema it runs on.
  static constexpr size_t kFirstRows = 64;

  // `layout` holds the columns of the statement's last run (empty for none) and is left
  // with those of this run.
  ResultData readResult(sqlite3_stmt* stmt, ColumnLayout& layout) {
    ResultData result;
    bool row = step(stmt);
    int count = sqlite3_column_count(stmt);
    if (count == 0) {  // a statement such as a delete: run it to its end
      while (row) row = step(stmt);
      return result;
    }
    result.returnsRows = true;
    if (!sameLayout(stmt, count, layout)) layout = readLayout(stmt, count);
    std::vector<ColumnKind> kinds(count, ColumnKind::kUndeclared);
    result.columns.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      ColumnInfo column{layout.names[i], adtype::kVarWChar};
      if (layout.readings[i] >= 0) {
        const KindRule& rule = kKindRules[layout.readings[i]];
        kinds[i] = rule.kind;
        column.type = rule.code;
      }
      result.columns.push_back(std::move(column));
    }
    std::vector<int> firstStorage(count, SQLITE_NULL);
    // The row count is not known before the last step; start with room for as many rows as
    // the last run gave, or for a chart's worth.
    result.cells.reserve(static_cast<size_t>(count) * (layout.rows > 0 ? layout.rows : kFirstRows));
    ResultBounds bounds(static_cast<size_t>(count));
    for (; row; row = step(stmt)) {
      const size_t rowStart = result.cells.size();
      for (int i = 0; i < count; ++i) {
        if (kinds[i] == ColumnKind::kUndeclared && firstStorage[i] == SQLITE_NULL) {
          firstStorage[i] = sqlite3_column_type(stmt, i);
        }
        // Each cell is built once, in its place.
        result.cells.emplace_back(columnValue(stmt, i, kinds[i]));
      }
      bounds.count(result.cells, rowStart);
    }
    for (int i = 0; i < count; ++i) {
      if (kinds[i] == ColumnKind::kUndeclared) {
        result.columns[i].type = codeOfStorageClass(firstStorage[i]);
      }
    }
    layout.rows = result.cells.size() / static_cast<size_t>(count);
    return result;
  }

  sqlite3* db_;
  std::unique_ptr<SqliteHandle> handle_;
  std::string path_;
  SqliteFileId file_;
  sqlite3_int64 changesAtStart_;
  bool pooled_ = false;
};

}  // namespace

void setSqliteHeapLimit(size_t bytes) {
  sqlite3_hard_heap_limit64(static_cast<sqlite3_int64>(bytes));
}

namespace {

// The versions of database files this thread looked at, for read-only sessions.
FileWatchTable& readerWatches() {
  thread_local FileWatchTable watches;
  return watches;
}

SqliteSession* pooledSession(std::unique_ptr<EngineSession>& out, const std::string& path,
                             const SqliteFileId& file, DataAccess access) {
  auto handle = takePooledHandle(file);
  if (!handle) return nullptr;
  auto session = std::make_unique<SqliteSession>(std::move(handle), path, file);
  SqliteSession* raw = session.get();
  session->allowPooling();
  out = std::move(session);
  raw->setAccess(access);
  return raw;
}

// The file's version to open it by. A read-only session first tries the version this thread
// looked at within the last look interval, without a stat (`out` gets the session when a
// handle of that version is idle): a file replaced or removed since is seen once the look is
// due. Every other open stats the file now; a writer's rows must reach the file that is at
// the path now. nullopt: the file cannot be stat'ed.
std::optional<SqliteFileId> versionToOpen(std::unique_ptr<EngineSession>& out,
                                          const std::string& path, DataAccess access) {
  if (access != DataAccess::kReadOnly) return currentFileId(path);
  FileLook look = readerWatches().look(path);
  if (look.looked) return look.version;
  if (look.version && S_ISREG(look.version->mode) &&
      pooledSession(out, path, *look.version, access)) {
    return look.version;
  }
  std::optional<SqliteFileId> now = currentFileId(path);
  readerWatches().seen(path, now);
  return now;
}

}  // namespace

std::unique_ptr<EngineSession> openSqliteSession(const std::string& path, DataAccess access) {
  if (path.empty()) raise(errc::kEngine, "The connection string names no database file.");
  std::unique_ptr<EngineSession> pooled;
  // One stat (or this thread's last look) tells whether the file is there, whether it is a
  // file, and which file it is.
  std::optional<SqliteFileId> version;
  if (path.find('\0') == std::string::npos) version = versionToOpen(pooled, path, access);
  if (pooled) return pooled;
  if (!version) raise(errc::kEngine, "Could not find file '" + path + "'.");
  if (!S_ISREG(version->mode)) raise(errc::kEngine, "'" + path + "' is not a database file.");
  const SqliteFileId file = *version;
  if (pooledSession(pooled, path, file, access)) return pooled;
  // A name starting with "file:" is a file name here, never a URI with options.
  std::string name = path.starts_with("file:") ? "./" + path : path;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           engineVfsName());
  // The session closes the handle on every path.
  auto session = std::make_unique<SqliteSession>(std::make_unique<SqliteHandle>(db), path, file);
  if (rc != SQLITE_OK) {
    raise(errc::kEngine, db ? std::string(sqlite3_errmsg(db)) : "out of memory");
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  session->checkDatabase();
  session->allowPooling();
  session->setAccess(access);
  return session;
}

}  // namespace orvo
