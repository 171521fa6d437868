// Values between ODBC and Variants. Cells are read in the C type of their column's kind, so
// the driver converts (with SQLGetData here, or into bound buffers, odbc_row_block.h), and the
// texts of numbers are converted here; parameters are bound from the Variant's own kind, so
// the engine converts to the column's type.
#include "platform/odbc/odbc_values.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/column_values.h"
#include "platform/convert.h"
#include "platform/data.h"
#include "platform/date.h"
#include "platform/error.h"

namespace orvo {
namespace {

// Bytes read from a text cell per SQLGetData call (one of them the terminating zero).
constexpr SQLLEN kTextChunk = 4096;
// A text parameter longer than this goes as LONGVARCHAR: some drivers refuse a VARCHAR that
// long.
constexpr size_t kLongTextBytes = 4000;
constexpr double kSecondsPerDay = 86400;

// Reads a text cell whole, chunk after chunk; each call returns what fits the buffer and,
// with SQL_SUCCESS_WITH_INFO, leaves the rest for the next call.
Variant readText(const OdbcHandle& stmt, SQLUSMALLINT column) {
  std::string text;
  char chunk[kTextChunk];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt.get(), column, SQL_C_CHAR, chunk, kTextChunk, &indicator);
    if (rc == SQL_NO_DATA) break;  // the last call returned the end exactly
    if (!SQL_SUCCEEDED(rc)) stmt.fail();
    if (indicator == SQL_NULL_DATA) return Variant::null();
    // A length beyond the buffer: the buffer is full. SQL_NO_TOTAL (the driver cannot tell
    // the length) leaves the zero-terminated text of this piece in the buffer.
    bool full = indicator == SQL_NO_TOTAL || indicator >= kTextChunk;
    if (!full && indicator < 0) stmt.fail();
    size_t got = indicator == SQL_NO_TOTAL ? strnlen(chunk, kTextChunk - 1)
                 : full                    ? kTextChunk - 1
                                           : static_cast<size_t>(indicator);
    text.append(chunk, got);
    if (rc == SQL_SUCCESS || !full) break;
  }
  return Variant(std::move(text));
}

// The seconds after midnight of a time of day, as a fraction of a day (nanoseconds kept).
double dayFraction(SQLUSMALLINT hour, SQLUSMALLINT minute, SQLUSMALLINT second,
                   SQLUINTEGER nanoseconds) {
  return (hour * 3600.0 + minute * 60.0 + second + nanoseconds / 1e9) / kSecondsPerDay;
}

Variant timestampValue(const SQL_TIMESTAMP_STRUCT& ts) {
  double day = makeDate(ts.year, ts.month, ts.day);
  double time = dayFraction(ts.hour, ts.minute, ts.second, ts.fraction);
  // Before 1899-12-30 the day count is negative and the time of day counts away from zero.
  return Variant::date(day < 0 ? day - time : day + time);
}

// The parts of a Date in whole seconds, as its general text form gives them.
SQL_TIMESTAMP_STRUCT timestampOf(double days) {
  std::string text = dateText(days);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int parts =
      std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
  if ((parts != 3 && parts != 6) || year < 1 || year > 9999) raise(errc::kOverflow);
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = static_cast<SQLSMALLINT>(year);
  ts.month = static_cast<SQLUSMALLINT>(month);
  ts.day = static_cast<SQLUSMALLINT>(day);
  ts.hour = static_cast<SQLUSMALLINT>(hour);
  ts.minute = static_cast<SQLUSMALLINT>(minute);
  ts.second = static_cast<SQLUSMALLINT>(second);
  return ts;
}

}  // namespace

OdbcColumnType columnTypeOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
      return {OdbcColumnKind::kSmallInt, adtype::kSmallInt};
    case SQL_INTEGER:
      return {OdbcColumnKind::kWhole, adtype::kInteger};
    case SQL_BIGINT:
      return {OdbcColumnKind::kWhole, adtype::kBigInt};
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return {OdbcColumnKind::kReal, adtype::kDouble};
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return {OdbcColumnKind::kNumeric, adtype::kNumeric};
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return {OdbcColumnKind::kText, adtype::kLongVarWChar};
    case SQL_DATE:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
      return {OdbcColumnKind::kDateTime, adtype::kDate};
    case SQL_TIME:
    case SQL_TYPE_TIME:
      return {OdbcColumnKind::kTime, adtype::kDate};
    case SQL_BIT:
      return {OdbcColumnKind::kBool, adtype::kBoolean};
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return {OdbcColumnKind::kBinary, adtype::kLongVarBinary};
    default:  // CHAR, VARCHAR, their wide forms, and any type no rule names
      return {OdbcColumnKind::kText, adtype::kVarWChar};
  }
}

Variant readCell(const OdbcHandle& stmt, SQLUSMALLINT column, OdbcColumnKind kind) {
  const SQLLEN size = fixedCellSize(kind);
  if (size == 0) {
    Variant cell = readText(stmt, column);
    return cell.isString() ? textCellValue(std::move(cell.str()), kind) : cell;
  }
  // Large enough for each structure; for a binary cell only its first byte is asked for,
  // which tells NULL from not.
  union {
    SQL_TIMESTAMP_STRUCT timestamp;
    SQL_TIME_STRUCT time;
    SQLCHAR bit;
  } data{};
  SQLLEN indicator = 0;
  SQLRETURN rc = SQLGetData(stmt.get(), column, cTypeOf(kind), &data, size, &indicator);
  if (!SQL_SUCCEEDED(rc) && !(kind == OdbcColumnKind::kBinary && rc == SQL_NO_DATA)) {
    stmt.fail();
  }
  return indicator == SQL_NULL_DATA ? Variant::null() : fixedCellValue(&data, kind);
}

SQLSMALLINT cTypeOf(OdbcColumnKind kind) {
  switch (kind) {
    case OdbcColumnKind::kDateTime:
      return SQL_C_TYPE_TIMESTAMP;
    case OdbcColumnKind::kTime:
      return SQL_C_TYPE_TIME;
    case OdbcColumnKind::kBool:
      return SQL_C_BIT;
    case OdbcColumnKind::kBinary:
      return SQL_C_BINARY;
    default:
      return SQL_C_CHAR;
  }
}

SQLLEN fixedCellSize(OdbcColumnKind kind) {
  switch (kind) {
    case OdbcColumnKind::kDateTime:
      return sizeof(SQL_TIMESTAMP_STRUCT);
    case OdbcColumnKind::kTime:
      return sizeof(SQL_TIME_STRUCT);
    case OdbcColumnKind::kBool:
    case OdbcColumnKind::kBinary:
      return 1;
    default:
      return 0;
  }
}

// A number read as the driver's text is converted here. Asked for an integer, a driver that
// reports a whole-number type for a column holding fractions (the SQLite driver does for
// expressions such as sum()) would cut them; asked for a number, one whose column holds text
// (SQLite's columns may) would give Null. A text that is not a number stays text.
Variant textCellValue(std::string text, OdbcColumnKind kind) {
  if (kind == OdbcColumnKind::kText) return Variant(std::move(text));
  const char* end = text.data() + text.size();
  int64_t whole = 0;
  if (auto [p, ec] = std::from_chars(text.data(), end, whole); ec == std::errc() && p == end) {
    switch (kind) {
      case OdbcColumnKind::kSmallInt:
        return smallValue(whole);
      case OdbcColumnKind::kReal:
        return Variant(static_cast<double>(whole));
      case OdbcColumnKind::kNumeric:
        return numericValue(static_cast<double>(whole));
      default:
        return wholeValue(whole);
    }
  }
  double real = 0;
  if (auto [p, ec] = std::from_chars(text.data(), end, real); ec == std::errc() && p == end) {
    return kind == OdbcColumnKind::kReal ? Variant(real) : numericValue(real);
  }
  return Variant(std::move(text));
}

Variant fixedCellValue(const void* data, OdbcColumnKind kind) {
  switch (kind) {
    case OdbcColumnKind::kDateTime:
      return timestampValue(*static_cast<const SQL_TIMESTAMP_STRUCT*>(data));
    case OdbcColumnKind::kTime: {
      const auto& t = *static_cast<const SQL_TIME_STRUCT*>(data);
      return Variant::date(dayFraction(t.hour, t.minute, t.second, 0));
    }
    case OdbcColumnKind::kBool:
      return Variant(*static_cast<const SQLCHAR*>(data) != 0);
    default:  // binary: written as empty text
      return Variant(std::string());
  }
}

void OdbcParameters::add(const Variant& value) {
  Parameter p;
  switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
      p.indicator = SQL_NULL_DATA;
      break;
    case VarType::Integer:
    case VarType::Long:
      p.cType = SQL_C_SLONG;
      p.sqlType = SQL_INTEGER;
      p.columnSize = 10;
      p.whole = value.type() == VarType::Integer ? value.integer() : value.lng();
      break;
    case VarType::Double:
      p.cType = SQL_C_DOUBLE;
      p.sqlType = SQL_DOUBLE;
      p.columnSize = 15;
      p.real = value.dbl();
      break;
    case VarType::Boolean:
      p.cType = SQL_C_BIT;
      p.sqlType = SQL_BIT;
      p.bit = value.boolean() ? 1 : 0;
      break;
    case VarType::Date:
      p.cType = SQL_C_TYPE_TIMESTAMP;
      p.sqlType = SQL_TYPE_TIMESTAMP;
      p.columnSize = 19;  // yyyy-mm-dd hh:mm:ss
      p.timestamp = timestampOf(value.dateDays());
      break;
    case VarType::String:
    case VarType::Object:
      p.text = value.isString() ? value.str() : CStr(value);
      if (p.text.size() > static_cast<size_t>(std::numeric_limits<SQLLEN>::max())) {
        raise(errc::kOverflow);
      }
      p.sqlType = p.text.size() > kLongTextBytes ? SQL_LONGVARCHAR : SQL_VARCHAR;
      p.columnSize = p.text.empty() ? 1 : p.text.size();
      p.indicator = static_cast<SQLLEN>(p.text.size());
      break;
    case VarType::Array:
      raise(errc::kTypeMismatch);
  }
  parameters_.push_back(std::move(p));
}

void OdbcParameters::bind(const OdbcHandle& stmt) {
  SQLUSMALLINT number = 0;
  for (Parameter& p : parameters_) {
    void* target = nullptr;
    SQLLEN size = 0;
    switch (p.cType) {
      case SQL_C_SLONG:
        target = &p.whole;
        size = sizeof p.whole;
        break;
      case SQL_C_DOUBLE:
        target = &p.real;
        size = sizeof p.real;
        break;
      case SQL_C_BIT:
        target = &p.bit;
        size = sizeof p.bit;
        break;
      case SQL_C_TYPE_TIMESTAMP:
        target = &p.timestamp;
        size = sizeof p.timestamp;
        break;
      default:  // text; a NULL points at the empty text, which some drivers want all the same
        target = p.text.data();
        size = static_cast<SQLLEN>(p.text.size());
        break;
    }
    stmt.check(SQLBindParameter(stmt.get(), ++number, SQL_PARAM_INPUT, p.cType, p.sqlType,
                                p.columnSize, p.decimalDigits, target, size, &p.indicator));
  }
}

}  // namespace orvo
