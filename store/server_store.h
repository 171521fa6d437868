// The chart store on a database server (PostgreSQL, or MariaDB and MySQL): which connection
// strings name one, the store's tables made from the server's schema file, and the rows of
// one store copied into another with their ids.
//
// Everything here runs on sessions of the data-access layer (the pooled ODBC layer for a
// server), every value bound as a parameter. Errors of the engines are raised as they come
// (ScriptError); errors of this module's own checks are std::runtime_error with the reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data.h"

namespace orvo {

// True when `connectionString` names an ODBC data source (driver=... or dsn=..., no provider):
// a store on a database server.
bool isServerStore(std::string_view connectionString);

enum class StoreServer { kPostgres, kMariadb };

// The kind of server `session` talks to, from its version text; std::runtime_error for a
// server that is neither.
StoreServer storeServerOf(EngineSession& session);

// The statements of a schema file, in order: each ends with a ";" at the end of a line outside
// a $$ quote; comment lines before a statement are left out.
std::vector<std::string> schemaStatements(std::string_view schema);

// True when the table of charts 图表 exists in the session's schema (database).
bool chartTableExists(EngineSession& session, StoreServer server);

// Makes the store's tables on the server when they are absent: the table of charts only when
// it does not exist (an existing one is never dropped or emptied); the version and brake
// tables and the version triggers in any case, each left as it is when present. True when the
// table of charts was made now.
bool prepareServerStore(EngineSession& session);

// The number of rows of 图表.
size_t chartRowCount(EngineSession& session);

// Inserts every row of 图表 of `from` into 图表 of `to`, ids kept, and moves the id sequence of
// `to` past the largest id; the number of rows copied. `to` is a server store.
size_t copyChartRows(EngineSession& from, EngineSession& to);

}  // namespace orvo
