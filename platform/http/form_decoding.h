// Query strings and urlencoded forms as the page sees them: percent-decoded bytes ("+" is a
// blank) turned into UTF-8 text from the host's page charset (PageCharset, platform/text.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_values.h"
#include "platform/text.h"

namespace orvo {

// Percent-decodes `text` into raw bytes. "%" followed by anything but two hex digits stays
// as it is. With `plusIsBlank` (query strings and forms) "+" becomes a blank.
std::string percentDecode(std::string_view text, bool plusIsBlank);

// The fields of "a=1&b=2" (a query string or an urlencoded form body): names and values
// percent-decoded and converted from `charset`. A part without "=" is a name with an empty
// value; empty parts are skipped. Order and repeats are kept.
KeyValues decodeFields(std::string_view encoded, PageCharset charset);

// The part of a request target after the first "?" ("" when there is none).
std::string_view queryPart(std::string_view target);
// The part of a request target before the first "?".
std::string_view pathPart(std::string_view target);

}  // namespace orvo
