// Values between ODBC and Variants: the kind and type code of a result column by the SQL type
// the driver reports, the reading of one cell, and parameters bound from Variants.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/odbc/odbc_handle.h"
#include "platform/variant.h"

namespace orvo {

// How the values of a result column are read.
enum class OdbcColumnKind {
  kSmallInt,  // Integer, widened rather than cut when the value is larger
  kWhole,     // Long, or Double outside 32 bits
  kReal,      // Double
  kNumeric,   // Long when whole and within 32 bits, else Double
  kText,      // String
  kDateTime,  // Date
  kTime,      // Date on day 0 (1899-12-30), the time of day only
  kBool,      // Boolean
  kBinary,    // written as empty text
};

struct OdbcColumnType {
  OdbcColumnKind kind;
  int32_t code;  // DataTypeEnum
};

// The kind and code of a column of SQL type `sqlType`; a type no rule names reads as text.
OdbcColumnType columnTypeOf(SQLSMALLINT sqlType);

// Reads column `column` (from 1) of the current row of `stmt` as `kind`; Null for NULL.
// Text is read in chunks, so a long value is read whole.
Variant readCell(const OdbcHandle& stmt, SQLUSMALLINT column, OdbcColumnKind kind);

// The C type in which cells of `kind` are read: SQL_C_CHAR for text and the number kinds
// (numbers are converted here, see textCellValue), the date, time and bit structures, and
// SQL_C_BINARY for binary cells (of which only NULL or not is kept).
SQLSMALLINT cTypeOf(OdbcColumnKind kind);
// The value of a non-NULL cell of `kind` that the driver gave as `text` (kind's C type
// SQL_C_CHAR): a number kind converted as readCell converts it, text as it is.
Variant textCellValue(std::string text, OdbcColumnKind kind);
// The value of a non-NULL date, time or bit cell that the driver gave in `data`, a structure
// of the C type of `kind`; an empty text for a binary cell.
Variant fixedCellValue(const void* data, OdbcColumnKind kind);
// The size of the C structure of a date, time, bit or binary kind (1 for binary: only NULL or
// not is read); 0 for the kinds read as text.
SQLLEN fixedCellSize(OdbcColumnKind kind);

// The input parameters of one statement. The values are kept here until the statement has
// run, since the driver reads them only then: the parameters must outlive the run, and none
// may be added after bind().
//
// Empty and Null go as NULL; Integer and Long as INTEGER; Double as DOUBLE; Boolean as BIT;
// a Date as TIMESTAMP in whole seconds; a String (and an object, by its text) as VARCHAR, or
// LONGVARCHAR when long, in UTF-8. An array is a type mismatch, a Date outside the calendar
// an overflow.
class OdbcParameters {
 public:
  OdbcParameters() = default;
  OdbcParameters(const OdbcParameters&) = delete;
  OdbcParameters& operator=(const OdbcParameters&) = delete;

  // Adds a value as the next parameter.
  void add(const Variant& value);
  // Binds every parameter added to `stmt`, from 1.
  void bind(const OdbcHandle& stmt);

 private:
  struct Parameter {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT decimalDigits = 0;
    SQLINTEGER whole = 0;
    double real = 0;
    SQLCHAR bit = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    std::string text;
    SQLLEN indicator = 0;
  };
  std::vector<Parameter> parameters_;
};

}  // namespace orvo
