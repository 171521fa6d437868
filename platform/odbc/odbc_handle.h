// Owned ODBC handles and their diagnostics: a handle is freed when its owner goes, and a
// failed call becomes an engine error carrying the first diagnostic message of the handle.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace orvo {

// One ODBC handle of a kind (SQL_HANDLE_ENV, _DBC or _STMT), freed on destruction. Freeing a
// statement handle closes its cursor; a connection handle must be disconnected by its owner
// first, and every handle must go before the one it was allocated from.
class OdbcHandle {
 public:
  // Allocates a handle of `type` under `parent` (SQL_NULL_HANDLE for an environment). Fails
  // with an engine error (the parent's diagnostic message when it has one).
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle();
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }

  // Raises an engine error with the handle's diagnostic message unless rc is a success
  // (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) or SQL_NO_DATA.
  void check(SQLRETURN rc) const;
  [[noreturn]] void fail() const;

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The message text of the first diagnostic record of a handle ("" when it has none).
std::string diagnosticMessage(SQLSMALLINT type, SQLHANDLE handle);

}  // namespace orvo
