// The notice script of the console's toolbar, served by this program: the installation's
// notice.js when the operator has put one there, else a script that sets an empty notice. The
// console's loader never fetches a script from another host.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// The operator's notice file in an installation folder.
inline constexpr std::string_view kNoticeFile = "notice.js";
// The largest notice file served; a larger one is served as the empty notice.
inline constexpr size_t kNoticeFileLimit = 256 << 10;

// The script for the installation `folder`: the bytes of its notice.js (UTF-8) when that file
// can be read and is not larger than kNoticeFileLimit, otherwise the empty notice
// "var __minisite__zorka__ = '';". Reads the file on every call, so a changed notice shows at
// once. Safe to call from several threads at once.
std::string noticeScript(const std::string& folder);

}  // namespace orvo
