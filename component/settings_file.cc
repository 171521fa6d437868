// Settings texts kept per path. The file is looked at (one stat) at most once per look
// interval; a look that finds another version, or a version changed in the last two seconds,
// reads the file again.
#include "component/settings_file.h"

#include <map>

#include "component/ini_reader.h"
#include "platform/file_version.h"
#include "platform/file_watch.h"
#include "platform/thread_annotations.h"

namespace orvo {
namespace {

std::shared_ptr<const std::string> readWholeFile(const std::string& fileName) {
  return std::make_shared<const std::string>(readProfileFile(fileName));
}

// `settled`: the version was older than the file system's clock tick could hide when the text
// was read, so the text is the whole of that version. A text read sooner may miss a second
// change within the same tick, and is read again on the next look.
struct KeptText {
  explicit KeptText(const std::string& fileName) : watch(fileName) {}
  FileWatch watch;
  FileVersion version;  // all zero for a file that could not be stat'ed
  std::shared_ptr<const std::string> text;
  bool settled = false;
};

Mutex keptMutex;
std::map<std::string, KeptText, std::less<>> kept GUARDED_BY(keptMutex);

// What the last look tells of the kept text: the text itself while it stands (no look due,
// or a look that found the settled version it was read from); else the version to read, and
// in `young` the kept text when it was read from that version before it had settled.
std::shared_ptr<const std::string> standingText(const std::string& fileName, FileVersion& now,
                                                std::shared_ptr<const std::string>& young) {
  MutexLock lock(keptMutex);
  KeptText& entry = kept.try_emplace(fileName, fileName).first->second;
  FileLook look = entry.watch.look();
  if (entry.text && !look.looked) return entry.text;
  now = look.version.value_or(FileVersion{});
  if (entry.text && entry.version == now) {
    if (entry.settled) return entry.text;
    young = entry.text;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const std::string> currentSettingsText(const std::string& fileName) {
  FileVersion now;
  std::shared_ptr<const std::string> young;
  if (auto text = standingText(fileName, now, young)) return text;
  const bool settled = settledFor(now);
  // Read outside the lock; of two threads that both read a changed file, either keeps it.
  auto text = readWholeFile(fileName);
  if (young && *young == *text) text = young;  // the same bytes stay the same shared text
  MutexLock lock(keptMutex);
  KeptText& entry = kept.try_emplace(fileName, fileName).first->second;
  entry.version = now;
  entry.text = text;
  entry.settled = settled;
  return text;
}

void forgetSettingsLook(const std::string& fileName) {
  MutexLock lock(keptMutex);
  auto it = kept.find(fileName);
  if (it != kept.end()) it->second.watch.forget();
}

std::string currentIniValue(std::string_view section, std::string_view key,
                            const std::string& fileName) {
  return readIniValue(*currentSettingsText(fileName), section, key);
}

}  // namespace orvo
