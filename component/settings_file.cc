// Settings texts kept per path, checked with one stat per call.
#include "component/settings_file.h"

#include <fstream>
#include <iterator>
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
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::make_shared<const std::string>();
  return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>());
}

struct KeptText {
  FileVersion version;
  std::shared_ptr<const std::string> text;
};

std::mutex keptMutex;
std::map<std::string, KeptText, std::less<>> kept;

}  // namespace

std::shared_ptr<const std::string> currentSettingsText(const std::string& fileName) {
  FileVersion now = versionOf(fileName);
  {
    std::lock_guard lock(keptMutex);
    auto it = kept.find(fileName);
    if (it != kept.end() && it->second.version == now) return it->second.text;
  }
  // Read outside the lock; of two threads that both read a changed file, either keeps it.
  auto text = readWholeFile(fileName);
  std::lock_guard lock(keptMutex);
  kept[fileName] = KeptText{now, text};
  return text;
}

std::string currentIniValue(std::string_view section, std::string_view key,
                            const std::string& fileName) {
  return readIniValue(*currentSettingsText(fileName), section, key);
}

}  // namespace orvo
