// Block reads through bound column buffers, and the second reading of the cells that did not
// fit or that the driver could not convert.
#include "platform/odbc/odbc_row_block.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"

namespace orvo {
namespace {

SQLLEN widthOf(OdbcColumnKind kind) {
  SQLLEN fixed = fixedCellSize(kind);
  return fixed > 0 ? fixed : OdbcRowBlock::kTextBytes;
}

}  // namespace

SQLRETURN OdbcRowBlock::bind(const OdbcHandle& stmt, const std::vector<OdbcColumnKind>& kinds) {
  SQLHANDLE handle = stmt.get();
  if (!blockSet_) {
    SQLRETURN rc = SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE,
                                  reinterpret_cast<SQLPOINTER>(kRowsPerBlock), 0);
    if (SQL_SUCCEEDED(rc)) rc = SQLSetStmtAttr(handle, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0);
    if (SQL_SUCCEEDED(rc)) rc = SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, 0);
    if (!SQL_SUCCEEDED(rc)) return rc;
    blockSet_ = true;
  }
  bool same = kinds.size() == columns_.size();
  for (size_t i = 0; same && i < kinds.size(); ++i) same = columns_[i].kind == kinds[i];
  if (same) return SQL_SUCCESS;
  // Other columns: the old buffers go only after the handle no longer points at them.
  SQLRETURN rc = SQLFreeStmt(handle, SQL_UNBIND);
  if (!SQL_SUCCEEDED(rc)) return rc;
  columns_.clear();
  columns_.resize(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    Column& column = columns_[i];
    column.kind = kinds[i];
    column.width = widthOf(kinds[i]);
    column.data.assign(static_cast<size_t>(column.width) * kRowsPerBlock, 0);
    column.indicators.assign(kRowsPerBlock, 0);
    rc = SQLBindCol(handle, static_cast<SQLUSMALLINT>(i + 1), cTypeOf(column.kind),
                    column.data.data(), column.width, column.indicators.data());
    if (!SQL_SUCCEEDED(rc)) {
      SQLFreeStmt(handle, SQL_UNBIND);
      columns_.clear();
      return rc;
    }
  }
  return SQL_SUCCESS;
}

void OdbcRowBlock::appendRows(const OdbcHandle& stmt, std::vector<Variant>& cells) const {
  const size_t rows = std::min<size_t>(rowsFetched_, kRowsPerBlock);
  cells.reserve(cells.size() + rows * columns_.size());
  for (size_t row = 0; row < rows; ++row) {
    const SQLUSMALLINT status = rowStatus_[row];
    if (status == SQL_ROW_NOROW) continue;
    const bool failed = status == SQL_ROW_ERROR;
    for (size_t column = 0; column < columns_.size(); ++column) {
      cells.push_back(failed ? readAgain(stmt, row, column, false) : cell(stmt, row, column));
    }
  }
}

Variant OdbcRowBlock::cell(const OdbcHandle& stmt, size_t row, size_t column) const {
  const Column& c = columns_[column];
  const SQLLEN indicator = c.indicators[row];
  if (indicator == SQL_NULL_DATA) return Variant::null();
  const char* data = c.data.data() + row * static_cast<size_t>(c.width);
  if (fixedCellSize(c.kind) == 0) {
    // A text that filled its buffer (or of a length the driver cannot tell) was cut.
    if (indicator < 0 || indicator >= c.width) return readAgain(stmt, row, column, true);
    return textCellValue(std::string(data, static_cast<size_t>(indicator)), c.kind);
  }
  // The buffer holds the structure at any byte offset: copied out before it is read.
  union {
    SQL_TIMESTAMP_STRUCT timestamp;
    SQL_TIME_STRUCT time;
    SQLCHAR bit;
  } value{};
  std::memcpy(&value, data, static_cast<size_t>(std::min<SQLLEN>(c.width, sizeof value)));
  return fixedCellValue(&value, c.kind);
}

// Reads one cell with SQLGetData, which reads a column from its first byte even when it is
// bound (the drivers of blockReads do; that a `cut` text begins with what the buffer holds is
// checked all the same, so that a driver reading on from the cut fails instead of losing it).
Variant OdbcRowBlock::readAgain(const OdbcHandle& stmt, size_t row, size_t column,
                                bool cut) const {
  const Column& c = columns_[column];
  stmt.check(SQLSetPos(stmt.get(), static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION,
                       SQL_LOCK_NO_CHANGE));
  Variant value = readCell(stmt, static_cast<SQLUSMALLINT>(column + 1), c.kind);
  if (cut && value.isString()) {
    // The buffer holds a zero-terminated piece: all of it but the zero unless the driver
    // could not tell the length (then the piece ends at its zero).
    const char* data = c.data.data() + row * static_cast<size_t>(c.width);
    const auto whole = static_cast<size_t>(c.width - 1);
    const size_t kept = c.indicators[row] == SQL_NO_TOTAL ? strnlen(data, whole) : whole;
    const std::string& text = value.str();
    if (text.size() < kept || std::memcmp(text.data(), data, kept) != 0) {
      raise(errc::kEngine, "The ODBC driver gave a long text differently when it was read again.");
    }
  }
  return value;
}

}  // namespace orvo
