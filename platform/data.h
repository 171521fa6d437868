// The data-access layer: ADO-like connections and client-side recordsets over real engines.
// The engine is chosen by the connection string (key=value pairs separated by ";", keys
// without regard to case, values trimmed, a value may be quoted):
//   provider=microsoft.jet.oledb.4.0; data source=FILE   SQLite file FILE (the store's string)
//   provider=sqlite; data source=FILE                     SQLite file FILE
//   driver=... or dsn=... without provider                ODBC through unixODBC
//   anything else                                         "未找到提供程序。该程序可能未正确安装。"
// Every failure raises a ScriptError; an engine's failure carries the engine's message.
//
// Thread safety: a Connection, its Recordsets and their Fields belong to one page and are
// used by one thread at a time; different connections may be used on different threads at
// once (the engines share only their own guarded pools).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch.h"
#include "platform/variant.h"

namespace orvo {

// Field type codes (ADO DataTypeEnum).
namespace adtype {
inline constexpr int32_t kSmallInt = 2;
inline constexpr int32_t kInteger = 3;
inline constexpr int32_t kDouble = 5;
inline constexpr int32_t kDate = 7;
inline constexpr int32_t kBoolean = 11;
inline constexpr int32_t kBigInt = 20;
inline constexpr int32_t kNumeric = 131;
inline constexpr int32_t kVarWChar = 202;
inline constexpr int32_t kLongVarWChar = 203;
inline constexpr int32_t kLongVarBinary = 205;
}  // namespace adtype

inline constexpr int32_t kUseClient = 3;     // CursorLocation
inline constexpr int32_t kOpenKeyset = 1;    // cursor type
inline constexpr int32_t kLockReadOnly = 1;  // lock types
inline constexpr int32_t kLockOptimistic = 3;

// What a session may do to its database. A read-only session is made so by the engine itself
// (SQLite's query_only, a read-only session on a database server), so that no statement run
// on it changes data or schema, whatever words it is written with; a statement that tries
// fails with the engine's message. Sessions taken from a pool are set to what their caller
// asks for, never left as an earlier caller had them.
enum class DataAccess { kReadWrite, kReadOnly };

// The parsed pairs of a connection string; keys lower-cased (ASCII).
std::map<std::string, std::string> parseConnectionString(std::string_view text);

struct ColumnInfo {
  std::string name;
  int32_t type = adtype::kVarWChar;
};

// All rows of one statement, held once: cells row after row.
struct ResultData {
  bool returnsRows = false;  // false for a statement such as a delete
  std::vector<ColumnInfo> columns;
  std::vector<Variant> cells;
};

// One open session of an engine. Implemented per engine (platform/sqlite, platform/odbc).
class EngineSession {
 public:
  virtual ~EngineSession() = default;

  // Runs one statement; a text with a second statement after the first is refused with
  // "Characters found after end of SQL statement.".
  virtual ResultData execute(std::string_view sql) = 0;
  // The primary-key column of a table (empty when it has none).
  virtual std::string primaryKey(std::string_view table) = 0;
  // Inserts a row with bound parameters and returns the new row's key value.
  virtual Variant insertRow(std::string_view table, const std::vector<std::string>& columns,
                            const std::vector<Variant>& values, std::string_view keyColumn) = 0;
  // Updates the row whose key column equals key, with bound parameters.
  virtual void updateRow(std::string_view table, const std::vector<std::string>& columns,
                         const std::vector<Variant>& values, std::string_view keyColumn,
                         const Variant& key) = 0;
  // Reads back the row whose key column equals key (as `SELECT * FROM table WHERE key=?`).
  virtual ResultData selectRow(std::string_view table, std::string_view keyColumn,
                               const Variant& key) = 0;
};

// True when every committed change of the SQLite file at `path` shows in its file version
// (platform/file_version.h): the engine writes its changes into the file itself, not into a
// write-ahead log beside it. False for a file that is no such database or cannot be read.
bool fileChangesShowInItsVersion(const std::string& path);

// Opens the engine the connection string names, with `access`.
std::unique_ptr<EngineSession> openEngine(std::string_view connectionString,
                                          DataAccess access = DataAccess::kReadWrite);

class Connection : public Object {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void setConnectionString(std::string text) { connectionString_ = std::move(text); }
  const std::string& connectionString() const { return connectionString_; }
  void setCursorLocation(int32_t location) { cursorLocation_ = location; }
  int32_t cursorLocation() const { return cursorLocation_; }
  // What the next open's session may do (read and write unless set).
  void setAccess(DataAccess access) { access_ = access; }
  DataAccess access() const { return access_; }

  // Opens the engine named by the connection string. User and password are passed on to
  // engines that take them.
  void open(std::string_view user = "", std::string_view password = "", int32_t options = -1);
  void close();
  bool isOpen() const { return session_ != nullptr; }

  // The open session; fails with 3709 when the connection is closed.
  EngineSession& session();

 private:
  std::string connectionString_;
  int32_t cursorLocation_ = 2;
  DataAccess access_ = DataAccess::kReadWrite;
  std::unique_ptr<EngineSession> session_;
};

// The way the component opens its connections: client-side cursors (so record counts and
// pages are known), `connectionString`, empty user and password, and `access`. Errors of the
// open are raised; the connection is then left closed.
void openWithClientCursor(Connection& connection, std::string connectionString,
                          DataAccess access = DataAccess::kReadWrite);

class Recordset;

// A field of the current row of a recordset: a light view, valid while the recordset is.
class Field {
 public:
  Field(Recordset& recordset, int32_t column) : rs_(&recordset), column_(column) {}

  const std::string& name() const;
  int32_t type() const;
  // The value in the current row; fails with 3021 when there is no current row.
  const Variant& value() const;
  // Sets the value for the next Update; needs an updatable recordset and a current row.
  void setValue(Variant v);

 private:
  Recordset* rs_;
  int32_t column_;
};

// A client-side result: Open runs the statement and holds every row.
class Recordset : public Object {
 public:
  Recordset() = default;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Runs `sql` on the open connection. A null connection, or a closed one, fails with 3709.
  // A statement that returns no rows leaves the recordset closed.
  void open(std::string_view sql, const std::shared_ptr<Connection>& connection,
            int32_t cursorType = kOpenKeyset, int32_t lockType = kLockReadOnly,
            int32_t options = -1);
  // Holds rows a statement gave before, as open would have held them after running it: a
  // result that returns no rows leaves the recordset closed. `connection` (may be null or
  // closed) is the one the rows are said to come from; nothing is run on it.
  void openRows(ResultData rows, std::shared_ptr<Connection> connection = nullptr,
                int32_t lockType = kLockReadOnly);
  // The same with the connection as a variant (Nothing, Empty or a Connection object).
  void open(std::string_view sql, const Variant& connection, int32_t cursorType = kOpenKeyset,
            int32_t lockType = kLockReadOnly, int32_t options = -1);
  void close();
  bool isOpen() const { return open_; }

  // Operations below fail with 3704 on a closed recordset.
  bool eof() const;
  bool bof() const;
  int32_t recordCount() const;

  void setPageSize(int32_t size);  // default 10
  int32_t pageSize() const { return pageSize_; }
  int32_t pageCount() const;
  // Moves to the first row of page n (from 1).
  void setAbsolutePage(int32_t page);
  // The page of the current row, -2 before the start, -3 at the end.
  int32_t absolutePage() const;

  int32_t fieldCount() const;
  // Fails with 3265 for a position or name that no field has. By name, the first field of
  // that name, without regard to case.
  Field field(int32_t index);
  Field field(std::string_view name);

  void moveFirst();
  void moveNext();  // fails with 3021 at the end

  // Appends a new, empty row and makes it current. Needs lock type 3 over
  // "Select * From <table> ...".
  void addNew();
  // Writes the current row back (INSERT after addNew, else UPDATE by the primary key), then
  // reads it back so the row holds the engine's converted values.
  void update();

 private:
  friend class Field;
  void requireOpen() const;
  void requireUpdatable() const;
  void requireCurrentRow() const;
  Variant& cell(int32_t row, int32_t column);
  int32_t rowCount() const;

  bool open_ = false;
  std::shared_ptr<Connection> connection_;
  ResultData data_;
  int32_t position_ = 0;  // current row, rowCount() at the end
  int32_t pageSize_ = 10;
  int32_t lockType_ = kLockReadOnly;
  std::string table_;          // the table of an updatable "Select * From <table>"
  bool adding_ = false;        // the current row came from addNew and is not written yet
  std::vector<bool> changed_;  // columns set since the last update
};

}  // namespace orvo
