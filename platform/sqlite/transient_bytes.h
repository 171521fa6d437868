// The destructor argument of SQLite's bind and result calls that makes SQLite copy the bytes
// before the call returns, so the caller's buffer may go away at once. sqlite3.h spells it as a
// macro (SQLITE_TRANSIENT) that expands to a C-style cast; this one constant is ours.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace orvo {

// SQLite's "copy these bytes now" marker: the destructor pointer whose value is -1.
inline const sqlite3_destructor_type kSqliteCopiesBytes =
    reinterpret_cast<sqlite3_destructor_type>(static_cast<std::intptr_t>(-1));

}  // namespace orvo
