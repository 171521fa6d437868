// Owned ODBC handles: allocation, release, and the diagnostic message of a failed call.
#include "platform/odbc/odbc_handle.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/error.h"

namespace orvo {
namespace {

// Ties each handle to one owner and turns failed calls into engine errors. The constructor and
// check() both end in failWithDiagnostic, which reads the message through diagnosticMessage before
// raising, so the handle asked must still be allocated at that moment.
constexpr const char* kNoDiagnostic = "The ODBC call failed without a diagnostic message.";

[[noreturn]] void failWithDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  std::string message = handle == SQL_NULL_HANDLE ? "" : diagnosticMessage(type, handle);
  raise(errc::kEngine, message.empty() ? kNoDiagnostic : message);
}

}  // namespace

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
  if (!SQL_SUCCEEDED(rc)) {
    handle_ = SQL_NULL_HANDLE;
    // A failed allocation leaves no handle to ask, so the parent holds the record: the connection
    // for a statement, the environment for a connection. An environment has a null parent and gets
    // kNoDiagnostic.
    SQLSMALLINT parentType = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    failWithDiagnostic(parentType, parent);
  }
}

OdbcHandle::~OdbcHandle() {
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

void OdbcHandle::check(SQLRETURN rc) const {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) fail();
}

void OdbcHandle::fail() const { failWithDiagnostic(type_, handle_); }

std::string diagnosticMessage(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER nativeError = 0;
  SQLSMALLINT length = 0;
  std::vector<SQLCHAR> text(SQL_MAX_MESSAGE_LENGTH + 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SQLRETURN rc = SQLGetDiagRec(type, handle, 1, state, &nativeError, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
    if (!SQL_SUCCEEDED(rc)) return "";
    // A message that fits ends the loop. With a 513-byte buffer, a length of 600 resizes to 601
    // and reads record 1 again.
    if (length < static_cast<SQLSMALLINT>(text.size())) break;
    // A longer message: read it whole, as far as a message length can go.
    text.resize(
        std::min<size_t>(static_cast<size_t>(length) + 1, std::numeric_limits<SQLSMALLINT>::max()));
  }
  // Keeps the terminator out and never reads past the buffer.
  size_t size = std::min<size_t>(static_cast<size_t>(length), text.size() - 1);
  return std::string(reinterpret_cast<const char*>(text.data()), size);
}

}  // namespace orvo
