// The settings file as last read: its bytes are kept per path and read again only when the
// file has changed. Every call stats the file; a change of its size, modification or status
// change time, inode or device makes the next call read it again, and so does a file changed
// less than two seconds ago (platform/file_version.h: a second change within one tick of the
// file system's clock leaves those as they are). A file that is missing or
// cannot be read (a folder in its place included) gives empty text, as it does to GetIniValue.
//
// Thread safety: may be called from several worker threads at once; the kept texts are
// immutable and shared.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orvo {

// The text of `fileName` as it is now (never null).
std::shared_ptr<const std::string> currentSettingsText(const std::string& fileName);

// readIniValue over the current text of `fileName`: the value GetIniValue gives, without
// reading the file when it has not changed since the last call.
std::string currentIniValue(std::string_view section, std::string_view key,
                            const std::string& fileName);

}  // namespace orvo
