// Reading a result a block of rows per fetch, through buffers bound to its columns: one
// SQLFetch moves up to kRowsPerBlock rows into the buffers, where a SQLGetData call per cell
// and a fetch per row would otherwise cost a pass through the driver manager and the driver
// each. Used on a connection's kept statement handle for drivers whose reading of a bound
// result is known (OdbcDriverFacts::blockReads). A block belongs to one connection and is used
// by one thread at a time, as its connection is.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <vector>

#include "platform/odbc/odbc_handle.h"
#include "platform/odbc/odbc_values.h"
#include "platform/variant.h"

namespace orvo {

class OdbcRowBlock {
 public:
  // Rows moved by one fetch.
  static constexpr SQLULEN kRowsPerBlock = 32;
  // Bytes of a text cell's buffer, its terminating zero included: a longer text is read
  // again whole with SQLGetData.
  static constexpr SQLLEN kTextBytes = 128;

  OdbcRowBlock() = default;
  OdbcRowBlock(const OdbcRowBlock&) = delete;
  OdbcRowBlock& operator=(const OdbcRowBlock&) = delete;

  // Makes `stmt`, whose statement has run and has columns of `kinds`, fetch into this block's
  // buffers. The bindings and the block attributes stay on the handle after its cursor is
  // closed, so a handle bound for the same kinds is not bound again; `stmt` must be the same
  // handle every time (the connection's kept one), and this block must outlive its bindings.
  // Returns the first failed call's code (SQL_SUCCESS when all succeeded).
  SQLRETURN bind(const OdbcHandle& stmt, const std::vector<OdbcColumnKind>& kinds);

  // Appends the cells of the rows that the last SQLFetch on `stmt` moved, row by row. A text
  // longer than its buffer, and every cell of a row the driver flags as failed, is read again
  // with SQLGetData after positioning on its row (the driver's error is raised as an engine
  // error, as readCell raises it).
  void appendRows(const OdbcHandle& stmt, std::vector<Variant>& cells) const;

 private:
  Variant cell(const OdbcHandle& stmt, size_t row, size_t column) const;
  Variant readAgain(const OdbcHandle& stmt, size_t row, size_t column, bool cut) const;

  struct Column {
    OdbcColumnKind kind = OdbcColumnKind::kText;
    SQLLEN width = 0;                // bytes of one row's value
    std::vector<char> data;          // kRowsPerBlock values, column-wise
    std::vector<SQLLEN> indicators;  // one per row
  };
  std::vector<Column> columns_;
  std::vector<SQLUSMALLINT> rowStatus_ = std::vector<SQLUSMALLINT>(kRowsPerBlock);
  SQLULEN rowsFetched_ = 0;
  bool blockSet_ = false;  // the row array attributes are set on the handle
};

}  // namespace orvo
