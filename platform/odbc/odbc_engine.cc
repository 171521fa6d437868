// The ODBC engine session: single statements with results typed by the driver's SQL types,
// and the parameterised INSERT/UPDATE/SELECT of updatable recordsets. Identifiers in
// generated statements are quoted with the driver's quote; values are always bound, never
// spliced into the text.
#include "platform/odbc/odbc_engine.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/odbc/odbc_handle.h"
#include "platform/odbc/odbc_values.h"
#include "platform/row_statements.h"
#include "platform/statement_check.h"
#include "platform/statement_timeout.h"
#include "platform/text.h"

namespace orvo {
namespace {

// How long a connection may take to be made: ADO's default ConnectionTimeout.
constexpr SQLULEN kLoginTimeoutSeconds = 15;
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

// A value of a connection string as drivers read it: as it is when nothing in it could be
// read as syntax, in braces when it holds a ";", starts with "{" or has a blank at an end. A
// value already in braces ({SQLite3 ODBC Driver}) stays as it is. Fails for what braces
// cannot hold in every driver's reading.
std::string driverValue(std::string_view value) {
  if (value.size() >= 2 && value.front() == '{' && value.back() == '}') return std::string(value);
  if (value.find('\0') != std::string_view::npos) {
    raise(errc::kEngine, "A connection string value holds a zero byte.");
  }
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

class OdbcSession : public EngineSession {
 public:
  OdbcSession() : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), dbc_(allocateConnection(env_)) {}
  // A session disconnects before its handles go (the connection handle first, then the
  // environment, in reverse order of the members).
  ~OdbcSession() override {
    if (!connected_) return;
    if (!SQL_SUCCEEDED(SQLDisconnect(dbc_.get()))) {
      // Disconnecting fails inside an open transaction: roll it back and try again.
      SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
      SQLDisconnect(dbc_.get());
    }
  }
  OdbcSession(const OdbcSession&) = delete;
  OdbcSession& operator=(const OdbcSession&) = delete;

  void connect(std::string_view connectionString) {
    if (connectionString.size() > static_cast<size_t>(std::numeric_limits<SQLSMALLINT>::max())) {
      raise(errc::kEngine, "The connection string is too long.");
    }
    // Optional: a driver that cannot limit the time of a login logs in without a limit.
    SQLSetConnectAttr(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    SQLRETURN rc = SQLDriverConnect(dbc_.get(), nullptr, sqlText(connectionString),
                                    static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0,
                                    nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) dbc_.fail();
    connected_ = true;
    quote_ = infoText(SQL_IDENTIFIER_QUOTE_CHAR);
    if (quote_ == " ") quote_.clear();  // the driver quotes no identifiers
    std::string dbms = lowerText(infoText(SQL_DBMS_NAME));
    isSqlite_ = dbms.find("sqlite") != std::string::npos;
    isMysql_ = dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos;
  }

  ResultData execute(std::string_view sql) override {
    // The driver gets the statement without its ";" and what follows: some drivers refuse a
    // text with anything after the first statement, comments included.
    std::optional<std::string_view> statement = firstStatement(sql);
    if (!statement) raise(errc::kEngine, std::string(kTrailingStatementText));
    if (onlyBlanksAndComments(*statement)) raise(errc::kEngine, std::string(kNoCommandText));
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
    run(stmt, *statement);
    return readResult(stmt);
  }

  std::string primaryKey(std::string_view table) override {
    std::string name(table);
    if (auto known = keys_.find(name); known != keys_.end()) return known->second;
    std::string key;
    if (table.size() <= static_cast<size_t>(std::numeric_limits<SQLSMALLINT>::max())) {
      OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
      stmt.check(SQLPrimaryKeys(stmt.get(), nullptr, 0, nullptr, 0, sqlText(table),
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
        insertStatement(quoter(), table, columns, isMysql_ ? " () VALUES ()" : " DEFAULT VALUES");
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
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
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
    OdbcParameters parameters;
    for (const Variant& value : values) parameters.add(value);
    parameters.add(key);
    parameters.bind(stmt);
    run(stmt, sql);
    SQLLEN changed = -1;  // -1: the driver cannot tell
    stmt.check(SQLRowCount(stmt.get(), &changed));
    // The row was deleted or its key changed since it was read: nothing was written.
    if (changed == 0) raise(errc::kEngine, std::string(kRowNotFound));
  }

  // A Null key (one the insert could not learn) names no row: nothing is read.
  ResultData selectRow(std::string_view table, std::string_view keyColumn,
                       const Variant& key) override {
    if (key.isNull() || key.isEmpty()) return ResultData();
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
    OdbcParameters parameters;
    parameters.add(key);
    parameters.bind(stmt);
    run(stmt, selectRowStatement(quoter(), table, keyColumn));
    return readResult(stmt);
  }

 private:
  static OdbcHandle allocateConnection(OdbcHandle& env) {
    env.check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    return OdbcHandle(SQL_HANDLE_DBC, env.get());
  }

  // A text the driver reports about itself ("" when it reports nothing).
  std::string infoText(SQLUSMALLINT info) {
    char text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), info, text, sizeof text, &length))) return "";
    return std::string(text, std::min<size_t>(std::max<SQLSMALLINT>(length, 0), sizeof text - 1));
  }

  // Runs `sql` on `stmt` with the parameters bound to it; no rows changed is no error.
  void run(const OdbcHandle& stmt, std::string_view sql) {
    if (sql.size() > static_cast<size_t>(std::numeric_limits<SQLINTEGER>::max())) {
      raise(errc::kEngine, "The statement is too long.");
    }
    limitTime(stmt);
    stmt.check(SQLExecDirect(stmt.get(), sqlText(sql), static_cast<SQLINTEGER>(sql.size())));
  }

  // The statement time limit in whole seconds, rounded up; a driver that cannot limit the
  // time runs the statement without a limit.
  static void limitTime(const OdbcHandle& stmt) {
    long long millis = statementTimeout().count();
    if (millis <= 0) return;
    auto seconds = static_cast<SQLULEN>((millis + 999) / 1000);
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(seconds), 0);
  }

  // One fetch: true for a row, false after the last one; an error is raised.
  static bool fetch(const OdbcHandle& stmt) {
    SQLRETURN rc = SQLFetch(stmt.get());
    if (rc == SQL_NO_DATA) return false;
    stmt.check(rc);
    return true;
  }

  // An identifier in the driver's quotes, a quote inside doubled. A driver without a quote
  // takes plain names only (letters, digits, "_" and non-ASCII characters).
  NameQuoter quoter() const {
    return [this](std::string_view name) { return quoteName(name); };
  }

  std::string quoteName(std::string_view name) const {
    if (!quote_.empty()) return quote_ + replaceAll(name, quote_, quote_ + quote_) + quote_;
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
    if (!isSqlite_) return Variant::null();
    std::string sql = keyColumn.empty() ? "SELECT last_insert_rowid()"
                                        : "SELECT " + quoteName(keyColumn) + " FROM " +
                                              quoteName(table) + " WHERE rowid=last_insert_rowid()";
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
    run(stmt, sql);
    ResultData found = readResult(stmt);
    return found.cells.empty() ? Variant::null() : found.cells.front();
  }

  ResultData readResult(const OdbcHandle& stmt) {
    ResultData result;
    SQLSMALLINT count = 0;
    stmt.check(SQLNumResultCols(stmt.get(), &count));
    if (count <= 0) return result;  // a statement such as a delete
    result.returnsRows = true;
    std::vector<OdbcColumnKind> kinds;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
      SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
      std::string name = columnName(stmt, i, sqlType);
      OdbcColumnType type = columnTypeOf(sqlType);
      kinds.push_back(type.kind);
      result.columns.push_back(ColumnInfo{std::move(name), type.code});
    }
    while (fetch(stmt)) {
      for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        result.cells.push_back(readCell(stmt, i, kinds[i - 1]));
      }
    }
    return result;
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

  OdbcHandle env_;
  OdbcHandle dbc_;
  bool connected_ = false;
  std::string quote_;  // the driver's identifier quote, "" when it has none
  bool isSqlite_ = false;
  bool isMysql_ = false;
  std::map<std::string, std::string> keys_;  // primary key by table name
};

}  // namespace

std::unique_ptr<EngineSession> openOdbcSession(std::string_view connectionString) {
  auto session = std::make_unique<OdbcSession>();
  session->connect(connectionString);
  return session;
}

std::string withCredentials(std::string_view connectionString, std::string_view user,
                            std::string_view password) {
  // The string is written anew from its pairs: drivers read "key=value;" without the blanks
  // around "=" and the quoted values this layer's reading allows, and a driver that misreads
  // a key (" Server") drops it and may connect to another database.
  auto pairs = parseConnectionString(connectionString);
  std::string out;
  auto add = [&](std::string_view key, const std::string& value) {
    if (!out.empty()) out += ';';
    out += key;
    out += '=';
    out += value;
  };
  for (const auto& [key, value] : pairs) add(key, driverValue(value));
  if (!user.empty() && !pairs.contains("uid")) add("UID", credentialValue(user));
  if (!password.empty() && !pairs.contains("pwd")) add("PWD", credentialValue(password));
  return out;
}

}  // namespace orvo
