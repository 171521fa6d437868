// One open ODBC connection: its environment and connection handles, connected to a data
// source and disconnected when the object goes, what the driver reports of itself, and one
// statement handle kept for plain statements. A session runs its statements on one; the
// pool (odbc_pool.h) keeps idle ones for the next session of the same connection string.
// A connection is used by one thread at a time.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data.h"
#include "platform/odbc/odbc_handle.h"
#include "platform/odbc/odbc_row_block.h"

namespace orvo {

// What a connection's driver reports of itself and its DBMS, read once when it connects.
struct OdbcDriverFacts {
  std::string quote;  // the identifier quote, "" when the driver quotes no identifiers
  bool isSqlite = false;
  bool isMysql = false;     // MySQL or MariaDB
  bool isPostgres = false;
  // The driver is psqlODBC, which reads a result into bound buffers a block of rows at a time
  // and, positioned on a row of the block, reads a bound column again from its first byte
  // with SQLGetData: plain statements are read through an OdbcRowBlock.
  bool blockReads = false;
};

class OdbcConnection {
 public:
  // Connects with SQLDriverConnect (no prompt, a login timeout of 15 seconds). Fails with an
  // engine error carrying the driver manager's or the driver's message.
  static std::unique_ptr<OdbcConnection> connect(std::string_view connectionString);

  // Disconnects (rolling back an open transaction first when the driver asks for it).
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  const OdbcHandle& handle() const { return dbc_; }
  const OdbcDriverFacts& facts() const { return facts_; }

  // Sets the server session up for the next session of this layer, before its first statement:
  // - text literals are read as the component writes them, a quote doubled and a backslash
  //   an ordinary character (MariaDB and MySQL: NO_BACKSLASH_ESCAPES added to the session's
  //   sql_mode, its other modes kept; PostgreSQL: standard_conforming_strings on), so that a
  //   value between quotes with its quotes doubled is one literal;
  // - `access`: kReadOnly makes every transaction of the session read-only (MariaDB and
  //   MySQL: SET SESSION TRANSACTION READ ONLY; PostgreSQL: default_transaction_read_only;
  //   SQLite: PRAGMA query_only; other drivers: the ODBC access mode, which binds as far as
  //   the driver makes it); kReadWrite gives a `reused` connection the server's own setting
  //   back and leaves a new one as it connected.
  // `reused`: the connection served an earlier session, whose statements may have changed
  // any of this. Fails with an engine error carrying the driver's message.
  void startSession(DataAccess access, bool reused);

  // The statement handle kept for statements without parameters, its cursor closed and the
  // query timeout set to `timeoutSeconds` (0: none; a driver that cannot limit the time runs
  // without a limit). The handle is the connection's: the caller closes its cursor with
  // closeStatement() when done and never frees it. Allocated on first use; fails with an
  // engine error when the driver cannot allocate it.
  const OdbcHandle& statement(SQLULEN timeoutSeconds);
  // Closes the cursor of the kept statement handle, if any (its results are dropped).
  void closeStatement();
  // The buffers that the kept statement handle fetches into when the driver has blockReads.
  OdbcRowBlock& rowBlock() { return rowBlock_; }

  // Makes the connection ready for another session: rolls back whatever is open and turns
  // autocommit back on. False when the driver refuses, or says the connection is lost: the
  // connection is then of no more use.
  bool reset();

  // True when the driver knows the link to the server is lost (after a failed call).
  bool dead() const;

 private:
  OdbcConnection();

  void readFacts();
  // Runs one statement of the layer's own on a statement handle of its own.
  void runOwnStatement(std::string_view sql);

  OdbcHandle env_;
  OdbcHandle dbc_;
  bool connected_ = false;
  OdbcDriverFacts facts_;
  // Bound to the kept statement handle: goes after it (members go in reverse order).
  OdbcRowBlock rowBlock_;
  // Freed before the disconnect, which would otherwise free it under the handle's owner.
  std::optional<OdbcHandle> statement_;
  SQLULEN statementTimeout_ = 0;  // the query timeout set on statement_ (0: the driver's none)
};

// True when the diagnostic of a failed call on `handle` says the connection to the server is
// lost: SQLSTATE class 08, a server that ended the session (PostgreSQL 57P01 to 57P03), or
// MySQL's and MariaDB's lost-connection errors 2006 and 2013.
bool reportsLostConnection(const OdbcHandle& handle);

// True when the diagnostic of a failed call on `handle` says the statement ran out of its
// time limit: SQLSTATE HYT00, or PostgreSQL's cancelled statement 57014.
bool reportsTimeout(const OdbcHandle& handle);

}  // namespace orvo
