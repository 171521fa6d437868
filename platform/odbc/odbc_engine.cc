// The ODBC engine session: single statements with results typed by the driver's SQL types,
// and the parameterised INSERT/UPDATE/SELECT of updatable recordsets. Identifiers in
// generated statements are quoted with the driver's quote; values are always bound, never
// spliced into the text.
#include "platform/odbc/odbc_engine.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/metrics.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_handle.h"
#include "platform/odbc/odbc_pool.h"
#include "platform/odbc/odbc_values.h"
#include "platform/page_bounds.h"
#include "platform/result_bounds.h"
#include "platform/row_statements.h"
#include "platform/statement_check.h"
#include "platform/statement_timeout.h"
#include "platform/text.h"

namespace orvo {
namespace {

constexpr std::string_view kRowNotFound =
    "Row cannot be located for updating. Some values may have been changed since it was last "
    "read.";

bool isPlainNameChar(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// The pointer to a text that the narrow ODBC calls take (they do not write through it).
SQLCHAR* sqlText(std::string_view text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
}

// True for one value in braces, such as {SQLite3 ODBC Driver}: a "{" first, a "}" last and
// none inside, so that a driver reads it whole as one value.
bool isOneBracedValue(std::string_view value) {
  return value.size() >= 2 && value.front() == '{' && value.back() == '}' &&
         value.substr(1, value.size() - 2).find('}') == std::string_view::npos;
}

// A value of a connection string as drivers read it: as it is when nothing in it could be
// read as syntax, in braces when it holds a ";", starts with "{" or has a blank at an end. One
// value already in braces stays as it is; a text such as {a};UID=x;y={b} is no such value
// (a driver would read keys of their own in it) and is treated as any other. Fails for a zero
// byte and for what braces cannot hold in every driver's reading.
std::string driverValue(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) {
    raise(errc::kEngine, "A connection string value holds a zero byte.");
  }
  if (isOneBracedValue(value)) return std::string(value);
  bool plain =
      value.empty() || (value.find(';') == std::string_view::npos && value.front() != '{' &&
                        !isSpaceOrTab(value.front()) && !isSpaceOrTab(value.back()));
  if (plain) return std::string(value);
  if (value.find('}') != std::string_view::npos) {
    raise(errc::kEngine,
          "A connection string value holds both \";\" or blanks and \"}\", "
          "which cannot be passed to every ODBC driver.");
  }
  return "{" + std::string(value) + "}";
}

// A user name or password: never a ";" or "}", since some drivers (the SQLite one) end a
// braced value at its first ";" and would read the rest as keys of their own.
std::string credentialValue(std::string_view value) {
  if (value.find_first_of(";}") != std::string_view::npos) {
    raise(errc::kEngine,
          "The user name or password holds a character that cannot be passed to "
          "the ODBC driver.");
  }
  return driverValue(value);
}

// The statement of `sql` that the driver is given (see firstStatement); a text with a second
// statement, or with none, is refused with an engine error. The last text accepted on the
// thread is kept with the length of its statement: pages run the same few texts again and
// again, and the same text in the same dialect always gives the same statement.
std::string_view checkedStatement(std::string_view sql, SqlDialect dialect) {
  struct Accepted {
    std::string text;
    SqlDialect dialect = SqlDialect::kGeneral;
    size_t length = 0;
  };
  thread_local Accepted last;
  if (!last.text.empty() && last.dialect == dialect && sql == last.text) {
    return sql.substr(0, last.length);
  }
  std::optional<std::string_view> statement = firstStatement(sql, dialect);
  if (!statement) raise(errc::kEngine, std::string(kTrailingStatementText));
  if (onlyBlanksAndComments(*statement, dialect)) {
    raise(errc::kEngine, std::string(kNoCommandText));
  }
  last.text.assign(sql);
  last.dialect = dialect;
  last.length = statement->size();
  return *statement;
}

class OdbcSession : public EngineSession {
 public:
  // A session on `link`, connected with `connectionString`; the link came from the pool when
  // `reused`, and goes back to it at the end when `pooled`.
  OdbcSession(std::unique_ptr<OdbcConnection> link, std::string connectionString, bool pooled,
              bool reused, DataAccess access)
      : link_(std::move(link)),
        connectionString_(std::move(connectionString)),
        pooled_(pooled),
        reused_(reused),
        access_(access) {
    if (pooled_) processMetrics().busyOdbcConnections.add(1);
  }
  // A session gives its connection back to the pool, reset, unless the link was lost or the
  // data source is a file (the SQLite driver), which a later session may find replaced.
  ~OdbcSession() override {
    if (pooled_) processMetrics().busyOdbcConnections.add(-1);
    if (pooled_ && !lost_ && !link_->facts().isSqlite && link_->reset()) {
      giveIdleConnection(connectionString_, std::move(link_));
    }
  }
  OdbcSession(const OdbcSession&) = delete;
  OdbcSession& operator=(const OdbcSession&) = delete;

  ResultData execute(std::string_view sql) override {
    // The driver gets the statement without its ";" and what follows: some drivers refuse a
    // text with anything after the first statement, comments included.
    const std::string_view statement = checkedStatement(
        sql, link_->facts().isPostgres ? SqlDialect::kPostgres : SqlDialect::kGeneral);
    // A connection that waited in the pool may have been closed by its server meanwhile: the
    // first statement on it finds out, and runs again once on a new connection.
    const bool retry = reused_;
    reused_ = false;
    try {
      return runAndRead(statement);
    } catch (const ScriptError&) {
      if (!retry || !lost_) throw;
    }
    link_ = OdbcConnection::connect(connectionString_);
    lost_ = false;
    link_->startSession(access_, false);
    return runAndRead(statement);
  }

  std::string primaryKey(std::string_view table) override {
    std::string name(table);
    if (auto known = keys_.find(name); known != keys_.end()) return known->second;
    std::string key;
    if (table.size() <= static_cast<size_t>(std::numeric_limits<SQLSMALLINT>::max())) {
      OdbcHandle stmt(SQL_HANDLE_STMT, dbc());
      check(stmt, SQLPrimaryKeys(stmt.get(), nullptr, 0, nullptr, 0, sqlText(table),
                                static_cast<SQLSMALLINT>(table.size())));
      std::vector<std::string> columns;
      while (fetch(stmt)) {
        Variant column = readCell(stmt, 4, OdbcColumnKind::kText);  // COLUMN_NAME
        if (column.isString()) columns.push_back(column.str());
      }
      // A key of several columns does not name one row by one value.
      if (columns.size() == 1) key = columns.front();
    }
    keys_.emplace(std::move(name), key);
    return key;
  }

  Variant insertRow(std::string_view table, const std::vector<std::string>& columns,
                    const std::vector<Variant>& values, std::string_view keyColumn) override {
    const std::string sql =
        insertStatement(quoter(), table, columns,
                        link_->facts().isMysql ? " () VALUES ()" : " DEFAULT VALUES");
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc());
    OdbcParameters parameters;
    for (const Variant& value : values) parameters.add(value);
    parameters.bind(stmt);
    run(stmt, sql);
    return insertedKey(table, columns, values, keyColumn);
  }

  void updateRow(std::string_view table, const std::vector<std::string>& columns,
                 const std::vector<Variant>& values, std::string_view keyColumn,
                 const Variant& key) override {
    if (columns.empty()) return;
    const std::string sql = updateStatement(quoter(), table, columns, keyColumn);
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc());
    OdbcParameters parameters;
    for (const Variant& value : values) parameters.add(value);
    parameters.add(key);
    parameters.bind(stmt);
    run(stmt, sql);
    SQLLEN changed = -1;  // -1: the driver cannot tell
    check(stmt, SQLRowCount(stmt.get(), &changed));
    // The row was deleted or its key changed since it was read: nothing was written.
    if (changed == 0) raise(errc::kEngine, std::string(kRowNotFound));
  }

  // A Null key (one the insert could not learn) names no row: nothing is read.
  ResultData selectRow(std::string_view table, std::string_view keyColumn,
                       const Variant& key) override {
    if (key.isNull() || key.isEmpty()) return ResultData();
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc());
    OdbcParameters parameters;
    parameters.add(key);
    parameters.bind(stmt);
    run(stmt, selectRowStatement(quoter(), table, keyColumn));
    return readResult(stmt);
  }

 private:
  SQLHANDLE dbc() const { return link_->handle().get(); }

  // Runs a statement without parameters on the connection's kept statement handle, whose
  // cursor is closed again whatever happens.
  ResultData runAndRead(std::string_view statement) {
    struct CursorCloser {
      OdbcConnection& link;
      ~CursorCloser() { link.closeStatement(); }
    } closer{*link_};
    const OdbcHandle& stmt = link_->statement(timeoutSeconds());
    execDirect(stmt, statement);
    return link_->facts().blockReads ? readBlocks(stmt) : readResult(stmt);
  }

  // Raises the error of a failed call on `stmt`, noting first whether it lost the connection.
  [[noreturn]] void fail(const OdbcHandle& stmt) {
    if (reportsLostConnection(stmt) || link_->dead()) lost_ = true;
    if (reportsTimeout(stmt)) processMetrics().statementTimeouts.add();
    stmt.fail();
  }

  void check(const OdbcHandle& stmt, SQLRETURN rc) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) fail(stmt);
  }

  // Runs `sql` on a new `stmt` with the parameters bound to it; no rows changed is no error.
  // A driver that cannot limit the time runs the statement without a limit.
  void run(const OdbcHandle& stmt, std::string_view sql) {
    if (SQLULEN seconds = timeoutSeconds(); seconds > 0) {
      SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(seconds), 0);
    }
    execDirect(stmt, sql);
  }

  void execDirect(const OdbcHandle& stmt, std::string_view sql) {
    if (sql.size() > static_cast<size_t>(std::numeric_limits<SQLINTEGER>::max())) {
      raise(errc::kEngine, "The statement is too long.");
    }
    check(stmt, SQLExecDirect(stmt.get(), sqlText(sql), static_cast<SQLINTEGER>(sql.size())));
  }

  // The time limit of a statement starting now, in whole seconds rounded up, 0 for none: the
  // statement time limit or what is left of the current page's time, whichever is less. A
  // page past its deadline runs no further statement.
  static SQLULEN timeoutSeconds() {
    long long millis = statementTimeout().count();
    if (PageBounds* page = currentPageBounds(); page && page->deadline()) {
      page->checkTime();
      const long long left =
          std::max<long long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(
                                     *page->deadline() - PageBounds::Clock::now())
                                     .count());
      millis = millis <= 0 ? left : std::min(millis, left);
    }
    return millis <= 0 ? 0 : static_cast<SQLULEN>((millis + 999) / 1000);
  }

  // One fetch: true for a row, false after the last one; an error is raised.
  bool fetch(const OdbcHandle& stmt) {
    SQLRETURN rc = SQLFetch(stmt.get());
    if (rc == SQL_NO_DATA) return false;
    check(stmt, rc);
    return true;
  }

  // An identifier in the driver's quotes, a quote inside doubled. A driver without a quote
  // takes plain names only (letters, digits, "_" and non-ASCII characters).
  NameQuoter quoter() const {
    return [this](std::string_view name) { return quoteName(name); };
  }

  std::string quoteName(std::string_view name) const {
    const std::string& quote = link_->facts().quote;
    if (!quote.empty()) return quote + replaceAll(name, quote, quote + quote) + quote;
    bool plain = !name.empty();
    for (char c : name) plain = plain && isPlainNameChar(c);
    if (!plain) {
      raise(errc::kEngine, "The name '" + std::string(name) +
                               "' cannot be written in a statement: the ODBC driver quotes no "
                               "identifiers.");
    }
    return std::string(name);
  }

  // The key of the row just inserted: the value given for the key column, else the one the
  // engine assigned where it can be read exactly, else Null. For a table without key, the
  // rowid where there is one (the row is read back by it), else Null.
  Variant insertedKey(std::string_view table, const std::vector<std::string>& columns,
                      const std::vector<Variant>& values, std::string_view keyColumn) {
    if (!keyColumn.empty()) {
      for (size_t i = 0; i < columns.size(); ++i) {
        // A Null key lets the engine assign one, as an absent one does.
        if (equalsNoCase(columns[i], keyColumn) && !values[i].isNull() && !values[i].isEmpty()) {
          return values[i];
        }
      }
    }
    if (!link_->facts().isSqlite) return Variant::null();
    std::string sql = keyColumn.empty() ? "SELECT last_insert_rowid()"
                                        : "SELECT " + quoteName(keyColumn) + " FROM " +
                                              quoteName(table) + " WHERE rowid=last_insert_rowid()";
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc());
    run(stmt, sql);
    ResultData found = readResult(stmt);
    return found.cells.empty() ? Variant::null() : found.cells.front();
  }

  ResultData readResult(const OdbcHandle& stmt) {
    ResultData result;
    std::vector<OdbcColumnKind> kinds = describeColumns(stmt, result);
    if (kinds.empty()) return result;  // a statement such as a delete
    const auto count = static_cast<SQLUSMALLINT>(kinds.size());
    ResultBounds bounds(kinds.size());
    while (fetch(stmt)) {
      const size_t rowStart = result.cells.size();
      for (SQLUSMALLINT i = 1; i <= count; ++i) {
        result.cells.push_back(readCell(stmt, i, kinds[i - 1]));
      }
      bounds.count(result.cells, rowStart);
    }
    return result;
  }

  // The same on the kept statement handle, a block of rows per fetch.
  ResultData readBlocks(const OdbcHandle& stmt) {
    ResultData result;
    std::vector<OdbcColumnKind> kinds = describeColumns(stmt, result);
    if (kinds.empty()) return result;
    OdbcRowBlock& block = link_->rowBlock();
    check(stmt, block.bind(stmt, kinds));
    ResultBounds bounds(kinds.size());
    while (fetch(stmt)) {
      const size_t blockStart = result.cells.size();
      block.appendRows(stmt, result.cells);
      bounds.count(result.cells, blockStart);
    }
    return result;
  }

  // The columns of the result of `stmt` into `result` (none for a statement such as a
  // delete), and how each is read.
  std::vector<OdbcColumnKind> describeColumns(const OdbcHandle& stmt, ResultData& result) {
    SQLSMALLINT count = 0;
    check(stmt, SQLNumResultCols(stmt.get(), &count));
    std::vector<OdbcColumnKind> kinds;
    if (count <= 0) return kinds;
    result.returnsRows = true;
    kinds.reserve(static_cast<size_t>(count));
    result.columns.reserve(static_cast<size_t>(count));
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
      SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
      std::string name = columnName(stmt, i, sqlType);
      OdbcColumnType type = columnTypeOf(sqlType);
      kinds.push_back(type.kind);
      result.columns.push_back(ColumnInfo{std::move(name), type.code});
    }
    return kinds;
  }

  // The name of result column `column` (from 1), and its SQL type into `sqlType`.
  static std::string columnName(const OdbcHandle& stmt, SQLUSMALLINT column, SQLSMALLINT& sqlType) {
    std::vector<SQLCHAR> name(256);
    for (;;) {
      SQLSMALLINT length = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      stmt.check(SQLDescribeCol(stmt.get(), column, name.data(),
                                static_cast<SQLSMALLINT>(name.size()), &length, &sqlType, &size,
                                &digits, &nullable));
      if (length < 0) length = 0;
      if (static_cast<size_t>(length) < name.size()) {
        return std::string(reinterpret_cast<const char*>(name.data()), static_cast<size_t>(length));
      }
      name.resize(static_cast<size_t>(length) + 1);  // a longer name: read it again whole
    }
  }

  std::unique_ptr<OdbcConnection> link_;
  std::string connectionString_;  // as the driver got it: the pool's key
  bool pooled_;
  bool reused_;        // the link came from the pool and has run no statement yet
  DataAccess access_;  // what the session may do, set on every link it runs on
  bool lost_ = false;  // the driver reported the link to the server lost
  std::map<std::string, std::string> keys_;  // primary key by table name
};

}  // namespace

std::unique_ptr<EngineSession> openOdbcSession(std::string_view connectionString, bool pooled,
                                               DataAccess access) {
  std::string key(connectionString);
  std::unique_ptr<OdbcConnection> link = pooled ? takeIdleConnection(key) : nullptr;
  if (link) {
    try {
      link->startSession(access, true);
    } catch (const ScriptError&) {
      link.reset();  // closed by its server meanwhile, or of no more use: a new one
    }
  }
  const bool reused = link != nullptr;
  if (!link) {
    link = OdbcConnection::connect(connectionString);
    link->startSession(access, false);
  }
  return std::make_unique<OdbcSession>(std::move(link), std::move(key), pooled, reused, access);
}

bool poolingWanted(const std::map<std::string, std::string>& pairs) {
  auto setting = pairs.find(std::string(kPoolingKey));
  if (setting == pairs.end()) return true;
  std::string value = lowerText(setting->second);
  return value != "no" && value != "false" && value != "0";
}

std::string withCredentials(std::string_view connectionString, std::string_view user,
                            std::string_view password) {
  return withCredentials(parseConnectionString(connectionString), user, password);
}

std::string withCredentials(const std::map<std::string, std::string>& pairs,
                            std::string_view user, std::string_view password) {
  // The string is written anew from its pairs: drivers read "key=value;" without the blanks
  // around "=" and the quoted values this layer's reading allows, and a driver that misreads
  // a key (" Server") drops it and may connect to another database.
  std::string out;
  auto add = [&](std::string_view key, const std::string& value) {
    if (!out.empty()) out += ';';
    out += key;
    out += '=';
    out += value;
  };
  for (const auto& [key, value] : pairs) {
    if (key != kPoolingKey) add(key, driverValue(value));
  }
  if (!user.empty() && !pairs.contains("uid")) add("UID", credentialValue(user));
  if (!password.empty() && !pairs.contains("pwd")) add("PWD", credentialValue(password));
  return out;
}

}  // namespace orvo
