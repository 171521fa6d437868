// Settings texts kept per path, checked with one stat per call; a file changed in the last two
// seconds is read again on every call.
#include "component/settings_file.h"

#include <map>
#include <mutex>

#include "component/ini_reader.h"
#include "platform/file_version.h"

namespace orvo {
namespace {

// The version of a settings file; all zero for a file that cannot be stat'ed.
FileVersion versionOf(const std::string& fileName) {
  return fileVersion(fileName).value_or(FileVersion{});
}

std::shared_ptr<const std::string> readWholeFile(const std::string& fileName) {
  return std::make_shared<const std::string>(readProfileFile(fileName));
}

// `settled`: the version was older than the file system's clock tick could hide when the text
// was read, so the text is the whole of that version. A text read sooner may miss a second
// change within the same tick, and is read again on the next call.
struct KeptText {
  FileVersion version;
  std::shared_ptr<const std::string> text;
  bool settled = false;
};

std::mutex keptMutex;
std::map<std::string, KeptText, std::less<>> kept;

}  // namespace

std::shared_ptr<const std::string> currentSettingsText(const std::string& fileName) {
  FileVersion now = versionOf(fileName);
  const bool settled = settledFor(now);
  std::shared_ptr<const std::string> young;
  {
    std::lock_guard lock(keptMutex);
    auto it = kept.find(fileName);
    if (it != kept.end() && it->second.version == now) {
      if (it->second.settled) return it->second.text;
      young = it->second.text;
    }
  }
  // Read outside the lock; of two threads that both read a changed file, either keeps it.
  auto text = readWholeFile(fileName);
  if (young && *young == *text) text = young;  // the same bytes stay the same shared text
  std::lock_guard lock(keptMutex);
  kept[fileName] = KeptText{now, text, settled};
  return text;
}

std::string currentIniValue(std::string_view section, std::string_view key,
                            const std::string& fileName) {
  return readIniValue(*currentSettingsText(fileName), section, key);
}

}  // namespace orvo
