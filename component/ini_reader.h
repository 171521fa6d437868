// A reader of profile files (INI): a "[section]" header line, then key=value lines.
// Section and key names match without regard to case; blanks around names and values and
// one pair of quotes enclosing a value are dropped; lines starting with ";" are comments.
// The file is GBK unless it starts with a UTF-8 byte order mark. A value is cut at 254 bytes
// of the file's encoding, never inside a character, and returned as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

inline constexpr size_t kIniValueLimit = 254;
// The blanks dropped around names and values.
inline constexpr std::string_view kIniBlanks = " \t\r\n\v\f";

// The value of `key` in `section` of the profile text `content`; empty when the section or
// the key is missing. The first section and the first key of the name count.
std::string readIniValue(std::string_view content, std::string_view section, std::string_view key);

// The bytes of the profile file `fileName`, or empty text when it cannot be read whole: it is
// missing, not a regular file (a folder, a pipe, a device), not readable by this process, or a
// read fails. Such a file counts as missing, so it never raises an error on a page.
std::string readProfileFile(const std::string& fileName);

// The same for the file `fileName`; a file that cannot be read gives empty text.
std::string GetIniValue(std::string_view section, std::string_view key,
                        const std::string& fileName);

}  // namespace orvo
