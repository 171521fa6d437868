// Idle ODBC connections kept for reuse, per connection string. Every chart page opens its
// data source anew, and against a database server that is a TCP connection and a login; a
// closed session's connection therefore waits here, reset, for the next session of the same
// connection string (the string as the driver gets it, user and password included).
//
// - A connection is handed to one session at a time: taking it removes it from the pool.
// - At most `idlePerString` idle connections per string and `idleInAll` in all are kept; a
//   connection given back beyond that closes the longest idle one.
// - A connection idle for longer than `idleTimeout` is closed: a background thread, started
//   with the first connection given back, looks once per half timeout.
// - Connections are reset by their session before they are given back; a session drops
//   (closes) a connection whose reset fails or whose driver reported it lost.
//
// Every function may be called from several threads at once. Connections are closed outside
// the pool's lock, so a slow disconnect holds up no other session.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/odbc/odbc_connection.h"

namespace orvo {

struct OdbcPoolLimits {
  size_t idlePerString = 8;
  size_t idleInAll = 64;
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
};

// The limits in force, and a change of them (for the whole process; hosts and tests set them
// before pages run). Connections already idle keep to the new limits from the next look on.
OdbcPoolLimits odbcPoolLimits();
void setOdbcPoolLimits(const OdbcPoolLimits& limits);

// The idle connection of that string given back last, or nullptr when there is none.
std::unique_ptr<OdbcConnection> takeIdleConnection(const std::string& connectionString);

// Keeps a reset connection for the next session of that string.
void giveIdleConnection(const std::string& connectionString,
                        std::unique_ptr<OdbcConnection> connection);

// The number of idle connections, of all strings.
size_t idleConnectionCount();

}  // namespace orvo
