// The ODBC engine: one session over one unixODBC connection, opened with the connection
// string as given (a DSN, or a driver name or driver library path with its own keys).
//
// - One statement per execute(): a text with a ";" outside quotes and comments followed by
//   anything but blanks, ";" and comments is refused before anything runs (statement_check.h);
//   the driver is given the text up to that ";". Texts for PostgreSQL (by the DBMS name the
//   driver reports) are read as PostgreSQL reads them, with its dollar quotes and nested
//   comments; all others as standard SQL and as MySQL reads them.
// - Values are typed by the SQL type the driver reports for each column (DataTypeEnum codes,
//   see data.h); text goes both ways as the driver's narrow characters, which are UTF-8 here.
// - Generated statements quote identifiers with the driver's identifier quote and bind every
//   value as a parameter.
// - insertRow returns the key value the row was given. A key the database assigns is read
//   back where the DBMS has an exact way on the same connection (SQLite: the rowid of the last
//   insert); elsewhere it is Null, so the recordset shows the row as written but cannot find
//   it again for a later Update (which then fails with "Row cannot be located ...", never
//   writes another row). A guess such as MAX(key) is never made.
// - Primary keys are looked up once per table and session.
// - Connections are pooled per connection string unless the string turns it off (see
//   openOdbcSession and odbc_pool.h).
// A session is used by one thread at a time; sessions of several threads may be opened and
// used at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data.h"

namespace orvo {

// The key of a connection string that this layer reads and no driver is given: "No", "False"
// or "0" (without regard to case) turns the pooling of the string's connections off.
inline constexpr std::string_view kPoolingKey = "pooling";

// True unless the pairs of a connection string turn pooling off with kPoolingKey.
bool poolingWanted(const std::map<std::string, std::string>& pairs);

// A session on the data source of `connectionString` (as withCredentials() writes it). With
// `pooled`, an idle connection of the same string is taken from the pool (odbc_pool.h) when
// there is one, else a new one is made, and the session gives it back when it ends; the first
// statement on a pooled connection that the server closed meanwhile runs again on a new one.
// Every connection the session runs on, new or pooled, is set up for `access` and for text
// literals with doubled quotes before its first statement (OdbcConnection::startSession); a
// pooled one that fails to be set up is dropped for a new one.
// Connects with SQLDriverConnect (no prompt). Fails with an engine error carrying the driver
// manager's or the driver's diagnostic message.
std::unique_ptr<EngineSession> openOdbcSession(std::string_view connectionString, bool pooled,
                                               DataAccess access = DataAccess::kReadWrite);

// The connection string as the driver is given it: written anew from its pairs as
// "key=value;..." (keys in lower case, values trimmed and unquoted, a value holding ";" or
// starting with "{" in braces), without kPoolingKey, with UID and PWD added for a non-empty
// user and password when it has no such key. A user or password holding ";" or "}", or a
// value holding a zero byte, cannot be passed safely to every driver and fails with an
// engine error.
std::string withCredentials(std::string_view connectionString, std::string_view user,
                            std::string_view password);
// The same from the pairs of a connection string that parseConnectionString (data.h) read.
std::string withCredentials(const std::map<std::string, std::string>& pairs,
                            std::string_view user, std::string_view password);

}  // namespace orvo
