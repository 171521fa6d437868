// The rows of a chart's statement as CSV text, for spreadsheet programs: UTF-8 with a byte
// order mark (so that they read Chinese text as UTF-8), a header of the field names, one line
// per row ended by CR LF, fields separated by commas. A field that holds a comma, a double
// quote, a CR or an LF is quoted, its quotes doubled (RFC 4180); others are written as they
// are. Null (and Empty) is an empty field; other values are their text form (CStr: numbers
// in the number text form, dates in the general date form).
#pragma once

#include <string>
#include <string_view>

#include "platform/data.h"

namespace orvo {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The CSV text of every row of the open recordset `rows` from its first, and the header.
// Leaves the recordset at its end. Fails with the data layer's errors (a closed recordset);
// the text counts against the current page's bytes as it grows (7, 内存不足, beyond them) and
// the page's deadline is looked at on the way (platform/page_bounds.h).
std::string csvOfRows(Recordset& rows);

// Appends `field` to `out`, quoted when it must be.
void appendCsvField(std::string& out, std::string_view field);

}  // namespace orvo
