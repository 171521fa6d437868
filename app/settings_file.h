// Changing one value of an installation's settings file in place: the other lines, the
// file's encoding (GBK bytes are kept as they are) and its line endings stay, and the file is
// replaced atomically, readable by its owner only.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// `content` (the bytes of a settings file) with `key` of section 配置信息 set to `value`
// (ASCII). The first line of that key in the section is rewritten; a missing key is added as
// the section's first line, a missing section at the end. Key and section names match without
// regard to case, as the reader matches them.
std::string withSettingValue(std::string_view content, std::string_view key,
                             std::string_view value);

// Replaces the file at `path` with `bytes`: a new file beside it, mode 0600, written and
// synced, then renamed over the old one, so a reader sees the old or the new file whole; this
// process's next settings read looks at the new file (component/settings_file.h).
// Returns "" when done, else why not (the old file is then unchanged).
std::string replaceFile(const std::string& path, const std::string& bytes);

}  // namespace orvo
