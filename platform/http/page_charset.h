// A page's HTML text in the host's GBK charset, converted in the way that costs least: pages
// are mostly markup, which is ASCII and the same bytes in GBK.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// Exactly utf8ToGbk(utf8): ASCII runs are copied as they are and only the runs of other
// bytes go through the converter (a run never cuts a UTF-8 sequence, since every byte of a
// sequence is 0x80 or above). Safe from several threads at once.
std::string pageTextToGbk(std::string_view utf8);

}  // namespace orvo
