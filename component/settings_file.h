// The settings file as last read: its bytes are kept per path, and the file is looked at (one
// stat) at most once a second (platform/file_watch.h), so a page reads no file and makes no
// system call for its settings while the last look stands. A look that finds another size,
// modification or status-change time, inode or device reads the file again, and so does a
// look at a file changed less than two seconds ago (platform/file_version.h: a second change
// within one tick of the file system's clock leaves those as they are). A change made by
// another process is thus seen within a second. A file that is missing or cannot be read (a
// folder in its place included) gives empty text, as it does to GetIniValue.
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

// Makes the next call for `fileName` look at the file: for a writer in this process that has
// just replaced it, so that its own change is seen at once.
void forgetSettingsLook(const std::string& fileName);

// readIniValue over the current text of `fileName`: the value GetIniValue gives, without
// reading the file when it has not changed since the last call.
std::string currentIniValue(std::string_view section, std::string_view key,
                            const std::string& fileName);

}  // namespace orvo
