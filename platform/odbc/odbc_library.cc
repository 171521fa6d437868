// The ODBC calls of the program, forwarded to unixODBC's driver manager (libodbc.so.2), which
// is opened when the first ODBC data source is (platform/lazy_library.h). Each function here
// has the name and the type that sql.h and sqlext.h declare, so the code that calls them is
// written as against the linked library; the program itself does not link libodbc.
//
// A call that the ODBC code starts to use needs its name in the list below and a forwarder
// below (the link fails with an undefined SQL... reference until it has them).
//
// Thread safety: every forwarder may run on several threads at once, as the function it
// forwards to may.
#include <sql.h>
#include <sqlext.h>

#include <array>

#include "platform/error.h"
#include "platform/lazy_library.h"

namespace orvo {
namespace {

// clang-format off
#define ORVO_ODBC_FUNCTIONS(X) \
  X(SQLAllocHandle) X(SQLBindCol) X(SQLBindParameter) X(SQLCancel) X(SQLCloseCursor) \
  X(SQLColAttribute) X(SQLDescribeCol) X(SQLDisconnect) X(SQLDriverConnect) X(SQLEndTran) \
  X(SQLExecDirect) X(SQLExecute) X(SQLFetch) X(SQLFreeHandle) X(SQLFreeStmt) \
  X(SQLGetConnectAttr) X(SQLGetData) X(SQLGetDiagField) X(SQLGetDiagRec) X(SQLGetInfo) \
  X(SQLMoreResults) X(SQLNumParams) X(SQLNumResultCols) X(SQLPrepare) X(SQLPrimaryKeys) \
  X(SQLRowCount) X(SQLSetConnectAttr) X(SQLSetEnvAttr) X(SQLSetPos) X(SQLSetStmtAttr)
// clang-format on

ORVO_LAZY_FUNCTION_TABLE(ORVO_ODBC_FUNCTIONS)

constinit LazyLibrary odbc("libodbc.so.2", kLazyFunctionNames, lazyFunctionSlots,
                           errc::kProviderNotFound,
                           "未找到提供程序。ODBC 数据源要用 unixODBC 的 libodbc.so.2"
                           "（Debian 软件包 libodbc2），它无法载入");

}  // namespace
}  // namespace orvo

// The driver manager's function `name`, with the type of its declaration.
#define ORVO_ODBC(name) (reinterpret_cast<decltype(&::name)>(orvo::odbc.function(orvo::k_##name)))

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
  return ORVO_ODBC(SQLAllocHandle)(type, input, output);
}

// Target and indicator are only registered by this call and written by later fetches, so both must
// outlive those fetches or be unbound first.
SQLRETURN SQL_API SQLBindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT targetType,
                             SQLPOINTER target, SQLLEN bufferLength, SQLLEN* indicator) {
  return ORVO_ODBC(SQLBindCol)(stmt, column, targetType, target, bufferLength, indicator);
}

// The value and indicator addresses are read when the statement executes, not here. A caller that
// binds a local variable must execute before it goes out of scope.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType,
                                   SQLSMALLINT valueType, SQLSMALLINT parameterType,
                                   SQLULEN columnSize, SQLSMALLINT digits, SQLPOINTER value,
                                   SQLLEN bufferLength, SQLLEN* indicator) {
  return ORVO_ODBC(SQLBindParameter)(stmt, number, ioType, valueType, parameterType, columnSize,
                                     digits, value, bufferLength, indicator);
}

// May be called from another thread while the statement is executing, so callers must keep the
// handle allocated until the call returns.
SQLRETURN SQL_API SQLCancel(SQLHSTMT stmt) { return ORVO_ODBC(SQLCancel)(stmt); }

// Reports an error when no cursor is open, whereas SQLFreeStmt with SQL_CLOSE accepts that case.
SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT stmt) { return ORVO_ODBC(SQLCloseCursor)(stmt); }

// The field decides which output is filled: text with its length for character fields, number for
// numeric ones.
SQLRETURN SQL_API SQLColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field,
                                  SQLPOINTER text, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* textLength, SQLLEN* number) {
  return ORVO_ODBC(SQLColAttribute)(stmt, column, field, text, bufferLength, textLength, number);
}

// nameLength receives the full length of the name even when the buffer was too short, so a value
// at or above bufferLength means the name was cut.
SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name,
                                 SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                                 SQLSMALLINT* dataType, SQLULEN* columnSize, SQLSMALLINT* digits,
                                 SQLSMALLINT* nullable) {
  return ORVO_ODBC(SQLDescribeCol)(stmt, column, name, bufferLength, nameLength, dataType,
                                   columnSize, digits, nullable);
}

// Must come before the connection handle is freed, and fails while a transaction is still open on
// the connection.
SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc) { return ORVO_ODBC(SQLDisconnect)(dbc); }

// The text lengths may be SQL_NTS for terminated input, and completion says whether the driver may
// prompt.
SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLength,
                                   SQLCHAR* out, SQLSMALLINT outMax, SQLSMALLINT* outLength,
                                   SQLUSMALLINT completion) {
  return ORVO_ODBC(SQLDriverConnect)(dbc, window, in, inLength, out, outMax, outLength, completion);
}

// The handle type sets the reach: a connection handle ends that connection's transaction, an
// environment handle those of all its connections.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) {
  return ORVO_ODBC(SQLEndTran)(type, handle, completion);
}

// An UPDATE or DELETE that touches no row may return SQL_NO_DATA, which OdbcHandle::check lets
// pass.
SQLRETURN SQL_API SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
  return ORVO_ODBC(SQLExecDirect)(stmt, text, length);
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt) { return ORVO_ODBC(SQLExecute)(stmt); }

// The end of the rows comes back as SQL_NO_DATA. OdbcHandle::check does not raise for it, so a
// fetch loop has to test for it itself.
SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt) { return ORVO_ODBC(SQLFetch)(stmt); }

// OdbcHandle's destructor ends here and ignores the return code, since a destructor has no good
// way to report it.
SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
  return ORVO_ODBC(SQLFreeHandle)(type, handle);
}

// The option decides what goes: SQL_CLOSE drops the cursor, SQL_UNBIND the column buffers and
// SQL_RESET_PARAMS the parameter bindings. The statement handle itself survives these.
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
  return ORVO_ODBC(SQLFreeStmt)(stmt, option);
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER bufferLength, SQLINTEGER* length) {
  return ORVO_ODBC(SQLGetConnectAttr)(dbc, attribute, value, bufferLength, length);
}

// Long values arrive in pieces: repeated calls for the same column continue where the last one
// stopped, and SQL_NO_DATA follows the final piece. A null value shows only in the indicator, as
// SQL_NULL_DATA.
SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT targetType,
                             SQLPOINTER target, SQLLEN bufferLength, SQLLEN* indicator) {
  return ORVO_ODBC(SQLGetData)(stmt, column, targetType, target, bufferLength, indicator);
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                  SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* length) {
  return ORVO_ODBC(SQLGetDiagField)(type, handle, record, field, info, bufferLength, length);
}

// Reading a record neither removes it nor posts a new one, which lets diagnosticMessage ask for
// record 1 a second time with a larger buffer. Another ODBC call on the same handle in between
// would discard the records.
SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* text,
                                SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
  return ORVO_ODBC(SQLGetDiagRec)(type, handle, record, state, nativeError, text, bufferLength,
                                  textLength);
}

// The type behind value depends on the item asked for, either a string or an integer of a set
// width, so the buffer must match that item.
SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT info, SQLPOINTER value,
                             SQLSMALLINT bufferLength, SQLSMALLINT* length) {
  return ORVO_ODBC(SQLGetInfo)(dbc, info, value, bufferLength, length);
}

// Moves on to the next result and discards what is left of the current one; SQL_NO_DATA means
// there are no more.
SQLRETURN SQL_API SQLMoreResults(SQLHSTMT stmt) { return ORVO_ODBC(SQLMoreResults)(stmt); }

SQLRETURN SQL_API SQLNumParams(SQLHSTMT stmt, SQLSMALLINT* count) {
  return ORVO_ODBC(SQLNumParams)(stmt, count);
}

// A count of zero means the statement produced no result set, as for an INSERT.
SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count) {
  return ORVO_ODBC(SQLNumResultCols)(stmt, count);
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
  return ORVO_ODBC(SQLPrepare)(stmt, text, length);
}

// The keys come back as a result set on this statement, to be fetched like rows, so the statement
// cannot hold another open cursor.
SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                 SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                 SQLSMALLINT tableLength) {
  return ORVO_ODBC(SQLPrimaryKeys)(stmt, catalog, catalogLength, schema, schemaLength, table,
                                   tableLength);
}

// The count may be -1 when the driver cannot tell, notably after a SELECT.
SQLRETURN SQL_API SQLRowCount(SQLHSTMT stmt, SQLLEN* count) {
  return ORVO_ODBC(SQLRowCount)(stmt, count);
}

// Value is either a pointer to data or an integer carried in the pointer itself, depending on the
// attribute. The same holds for the environment and statement setters below.
SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER length) {
  return ORVO_ODBC(SQLSetConnectAttr)(dbc, attribute, value, length);
}

// SQL_ATTR_ODBC_VERSION has to be set through this call before a connection handle is allocated
// from the environment.
SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value,
                                SQLINTEGER length) {
  return ORVO_ODBC(SQLSetEnvAttr)(env, attribute, value, length);
}

SQLRETURN SQL_API SQLSetPos(SQLHSTMT stmt, SQLSETPOSIROW row, SQLUSMALLINT operation,
                            SQLUSMALLINT lockType) {
  return ORVO_ODBC(SQLSetPos)(stmt, row, operation, lockType);
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER length) {
  return ORVO_ODBC(SQLSetStmtAttr)(stmt, attribute, value, length);
}

}  // extern "C"
