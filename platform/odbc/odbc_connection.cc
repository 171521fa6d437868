// ODBC connections: connecting, disconnecting, the driver's facts, the kept statement
// handle, the reset before reuse and the signs of a connection lost to its server.
#include "platform/odbc/odbc_connection.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/error.h"
#include "platform/text.h"

namespace orvo {
namespace {

// How long a connection may take to be made: ADO's default ConnectionTimeout.
constexpr SQLULEN kLoginTimeoutSeconds = 15;

// The pointer to a text that the narrow ODBC calls take (they do not write through it).
SQLCHAR* sqlText(std::string_view text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
}

// The environment handle, set to ODBC 3 before a connection handle is allocated under it.
SQLHANDLE versioned(const OdbcHandle& env) {
  env.check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION,
                          reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
  return env.get();
}

// A text the driver reports about itself ("" when it reports nothing).
std::string infoText(SQLHANDLE dbc, SQLUSMALLINT info) {
  char text[256] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, info, text, sizeof text, &length))) return "";
  return std::string(text, std::min<size_t>(std::max<SQLSMALLINT>(length, 0), sizeof text - 1));
}

// NO_BACKSLASH_ESCAPES beside the session's other modes (an empty mode adds no empty item).
constexpr std::string_view kMysqlLiterals =
    "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
    "'NO_BACKSLASH_ESCAPES')";
constexpr std::string_view kMysqlReadOnly = "SET SESSION TRANSACTION READ ONLY";
constexpr std::string_view kMysqlReadWrite = "SET SESSION TRANSACTION READ WRITE";

constexpr std::string_view kPostgresLiterals = "SET standard_conforming_strings = on";
// Both settings in one round trip; writable means the value the session started with (the
// server's, the database's or the role's configuration).
constexpr std::string_view kPostgresReadOnly =
    "SELECT set_config('standard_conforming_strings', 'on', false), "
    "set_config('default_transaction_read_only', 'on', false)";
constexpr std::string_view kPostgresReadWrite =
    "SELECT set_config('standard_conforming_strings', 'on', false), "
    "set_config('default_transaction_read_only', (SELECT reset_val FROM pg_settings WHERE name "
    "= 'default_transaction_read_only'), false)";

}  // namespace

OdbcConnection::OdbcConnection()
    : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), dbc_(SQL_HANDLE_DBC, versioned(env_)) {}

std::unique_ptr<OdbcConnection> OdbcConnection::connect(std::string_view connectionString) {
  if (connectionString.size() > static_cast<size_t>(std::numeric_limits<SQLSMALLINT>::max())) {
    raise(errc::kEngine, "The connection string is too long.");
  }
  std::unique_ptr<OdbcConnection> connection(new OdbcConnection());
  SQLHANDLE dbc = connection->dbc_.get();
  // Optional: a driver that cannot limit the time of a login logs in without a limit.
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds),
                    0);
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, sqlText(connectionString),
                                  static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0,
                                  nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) connection->dbc_.fail();
  connection->connected_ = true;
  connection->readFacts();
  return connection;
}

void OdbcConnection::readFacts() {
  facts_.quote = infoText(dbc_.get(), SQL_IDENTIFIER_QUOTE_CHAR);
  if (facts_.quote == " ") facts_.quote.clear();  // the driver quotes no identifiers
  std::string dbms = lowerText(infoText(dbc_.get(), SQL_DBMS_NAME));
  facts_.isSqlite = dbms.find("sqlite") != std::string::npos;
  facts_.isMysql =
      dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos;
  facts_.isPostgres = dbms.find("postgres") != std::string::npos;
  SQLUINTEGER getData = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), SQL_GETDATA_EXTENSIONS, &getData, sizeof getData,
                                nullptr))) {
    getData = 0;
  }
  const SQLUINTEGER needed = SQL_GD_BOUND | SQL_GD_BLOCK | SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER;
  facts_.blockReads = (getData & needed) == needed &&
                      lowerText(infoText(dbc_.get(), SQL_DRIVER_NAME)).starts_with("psqlodbc");
}

void OdbcConnection::runOwnStatement(std::string_view sql) {
  struct CursorCloser {
    OdbcConnection& link;
    ~CursorCloser() { link.closeStatement(); }
  } closer{*this};
  const OdbcHandle& stmt = statement(statementTimeout_);
  stmt.check(SQLExecDirect(stmt.get(), sqlText(sql), static_cast<SQLINTEGER>(sql.size())));
}

void OdbcConnection::startSession(DataAccess access, bool reused) {
  const bool readOnly = access == DataAccess::kReadOnly;
  const bool setAccess = readOnly || reused;
  if (facts_.isMysql) {
    runOwnStatement(kMysqlLiterals);
    if (setAccess) runOwnStatement(readOnly ? kMysqlReadOnly : kMysqlReadWrite);
  } else if (facts_.isPostgres) {
    if (!setAccess) {
      runOwnStatement(kPostgresLiterals);
    } else {
      runOwnStatement(readOnly ? kPostgresReadOnly : kPostgresReadWrite);
    }
  } else if (facts_.isSqlite) {
    if (setAccess) runOwnStatement(readOnly ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
  } else if (setAccess) {
    // Optional for a driver: one that has no access mode runs as it connected.
    SQLSetConnectAttr(
        dbc_.get(), SQL_ATTR_ACCESS_MODE,
        reinterpret_cast<SQLPOINTER>(readOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE), 0);
  }
}

const OdbcHandle& OdbcConnection::statement(SQLULEN timeoutSeconds) {
  if (!statement_) statement_.emplace(SQL_HANDLE_STMT, dbc_.get());
  if (timeoutSeconds != statementTimeout_) {
    // Optional: a driver that cannot limit the time runs the statement without a limit.
    SQLSetStmtAttr(statement_->get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0);
    statementTimeout_ = timeoutSeconds;
  }
  return *statement_;
}

void OdbcConnection::closeStatement() {
  if (statement_) SQLFreeStmt(statement_->get(), SQL_CLOSE);
}

// The statement handle goes first (SQLDisconnect frees a connection's statements itself), the
// connection handle before the environment (reverse order of the members).
OdbcConnection::~OdbcConnection() {
  statement_.reset();
  if (!connected_) return;
  if (!SQL_SUCCEEDED(SQLDisconnect(dbc_.get()))) {
    // Disconnecting fails inside an open transaction: roll it back and try again.
    SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    SQLDisconnect(dbc_.get());
  }
}

bool OdbcConnection::reset() {
  if (dead()) return false;
  if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK))) return false;
  SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
  if (SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr)) &&
      autocommit == SQL_AUTOCOMMIT_ON) {
    return true;  // as it should be: setting it again may cost a round trip
  }
  SQLRETURN rc = SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return SQL_SUCCEEDED(rc);
}

bool OdbcConnection::dead() const {
  SQLUINTEGER dead = SQL_CD_FALSE;
  SQLRETURN rc = SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

namespace {

// True when one of the diagnostic records on `handle` satisfies `matches(state, nativeError)`.
template <typename Matches>
bool anyDiagnostic(const OdbcHandle& handle, Matches matches) {
  SQLCHAR state[6] = {};
  SQLINTEGER nativeError = 0;
  SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
  SQLSMALLINT length = 0;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLRETURN rc = SQLGetDiagRec(handle.type(), handle.get(), record, state, &nativeError, text,
                                 sizeof text, &length);
    if (!SQL_SUCCEEDED(rc)) return false;
    if (matches(std::string(reinterpret_cast<const char*>(state)), nativeError)) return true;
  }
}

}  // namespace

bool reportsLostConnection(const OdbcHandle& handle) {
  return anyDiagnostic(handle, [](const std::string& code, SQLINTEGER nativeError) {
    return code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03" ||
           nativeError == 2006 || nativeError == 2013;
  });
}

bool reportsTimeout(const OdbcHandle& handle) {
  return anyDiagnostic(handle, [](const std::string& code, SQLINTEGER) {
    return code == "HYT00" || code == "57014";
  });
}

}  // namespace orvo
