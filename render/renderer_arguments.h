// Reading the renderers' arguments: the tables, the value column of a ValueTable, texts to
// write (a Null is written as empty text) and the style word.
// Thread safety: none of them keeps state. A reference they return points into the argument
// (or the scratch text) given and is valid as long as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace orvo {

// The array a table argument holds; anything else fails with type mismatch (13).
const VariantArray& tableOf(const Variant& table);

// The values of rows 1..rows of a ValueTable (column 1) as numbers, index 0 unused. A value
// that is not a number fails with type mismatch; a row the table lacks with 9.
std::vector<double> readValues(const VariantArray& valueTable, int32_t rows);

// The text a cell or argument is written as; Null (and Empty) are written as empty text.
// `scratch` holds the converted text of a value that is not a text already.
std::string_view textOf(const Variant& value, std::string& scratch);

// True when the style argument is exactly the text `style` (case matters).
bool isStyle(const Variant& tableType, std::string_view style);

}  // namespace orvo
