// Query strings and urlencoded forms as the page sees them: percent-decoded bytes ("+" is a
// blank) turned into UTF-8 text from the host's page charset.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_values.h"

namespace orvo {

// The charset of the pages a host sends and of the query strings and forms it receives.
enum class PageCharset { kGbk, kUtf8 };

// "gbk" or "utf-8" (also "utf8"), without regard to case; nullopt for anything else.
std::optional<PageCharset> parseCharset(std::string_view name);
// The name for a Content-Type header: "GBK" or "utf-8".
std::string_view charsetLabel(PageCharset charset);

// Percent-decodes `text` into raw bytes. "%" followed by anything but two hex digits stays
// as it is. With `plusIsBlank` (query strings and forms) "+" becomes a blank.
std::string percentDecode(std::string_view text, bool plusIsBlank);

// Bytes received in `charset` as UTF-8 text: GBK is converted, UTF-8 repaired (repairUtf8).
std::string textFromCharset(std::string_view bytes, PageCharset charset);

// The fields of "a=1&b=2" (a query string or an urlencoded form body): names and values
// percent-decoded and converted from `charset`. A part without "=" is a name with an empty
// value; empty parts are skipped. Order and repeats are kept.
KeyValues decodeFields(std::string_view encoded, PageCharset charset);

// The part of a request target after the first "?" ("" when there is none).
std::string_view queryPart(std::string_view target);
// The part of a request target before the first "?".
std::string_view pathPart(std::string_view target);

}  // namespace orvo
