// The remembered chart face: a small text file, its lines checked against the present
// configuration before its answer is used.
#include "images/chart_face_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace orvo {

namespace {

constexpr std::string_view kFirstLine = "orvo-graph chart face 1\n";
// No valid file comes near this; a larger one is not read.
constexpr size_t kMaxFileBytes = size_t{1} << 16;
// The environment that picks fontconfig's configuration and font folders.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE",    "FONTCONFIG_PATH",
                                        "FONTCONFIG_SYSROOT", "HOME",
                                        "XDG_CONFIG_HOME",    "XDG_DATA_HOME"};

// FNV-1a of `text`, the checksum of a file's lines.
uint64_t checksum(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string sumLine(std::string_view body) {
  char line[32];
  std::snprintf(line, sizeof line, "sum %016llx\n",
                static_cast<unsigned long long>(checksum(body)));
  return line;
}

// fontconfig's text form of `pattern` (every property), "" when it has none.
std::string patternText(const FcPattern* pattern) {
  // FcNameUnparse only reads the pattern; its declaration lacks the const.
  FcChar8* text = FcNameUnparse(const_cast<FcPattern*>(pattern));
  if (!text) return "";
  std::string result(reinterpret_cast<const char*>(text));
  FcStrFree(text);
  return result;
}

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// The text of fontconfig's answer as it is remembered: without its character set.
std::string answerText(const FcPattern* match) {
  const std::unique_ptr<FcPattern, PatternFree> drawn(FcPatternDuplicate(match));
  if (!drawn) return "";
  FcPatternDel(drawn.get(), FC_CHARSET);
  return patternText(drawn.get());
}

// What a path is now: its times, device, inode and size, or "-" when it cannot be stated.
std::string pathState(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "-";
  char state[128];
  std::snprintf(state, sizeof state, "%lld.%09ld/%lld.%09ld/%llu/%llu/%lld",
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec,
                static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size));
  return state;
}

// The lines every valid file starts with, for `wanted` in the present environment; "" when
// they cannot be written as lines.
std::string headLines(const FcPattern* wanted) {
  std::string head(kFirstLine);
  head += "fontconfig " + std::to_string(FcGetVersion()) + "\n";
  head += "wanted " + patternText(wanted) + "\n";
  for (const char* name : kEnvironment) {
    const char* value = std::getenv(name);
    head += std::string("env ") + name + (value ? "=" + std::string(value) : "") + "\n";
  }
  // A line break inside a value would make another line of it.
  const auto lines = static_cast<size_t>(std::count(head.begin(), head.end(), '\n'));
  return lines == 3 + std::size(kEnvironment) ? head : "";
}

// The next line of `text` from `at` without its line break; false at the end.
bool nextLine(std::string_view text, size_t& at, std::string_view& line) {
  if (at >= text.size()) return false;
  const size_t end = text.find('\n', at);
  if (end == std::string_view::npos) return false;  // a whole file ends with a line break
  line = text.substr(at, end - at);
  at = end + 1;
  return true;
}

// The text of `file` when it is a plain file of sound size, else "".
std::string fileText(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<size_t>(st.st_size) <= kMaxFileBytes) {
    text.resize(static_cast<size_t>(st.st_size));
  }
  size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(filled);  // a file cut while it was read is caught by its checksum
  return text;
}

// The body's "path STATE PATH" lines from `at` all still true, and its "face" line after
// them; the face's text, or "" when a path has changed or a line is not as written.
std::string faceAfterPaths(std::string_view body, size_t at) {
  std::string_view line;
  while (nextLine(body, at, line)) {
    if (line.starts_with("face ")) return at == body.size() ? std::string(line.substr(5)) : "";
    if (!line.starts_with("path ")) return "";
    line.remove_prefix(5);
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return "";
    if (pathState(std::string(line.substr(blank + 1))) != line.substr(0, blank)) return "";
  }
  return "";
}

// Every path the answer depends on: the configuration's files and folders, the font folders
// (configured ones that do not exist too), the user's configuration places fontconfig looks
// in when they exist, and the face's own file.
std::vector<std::string> watchedPaths(const FcPattern* match) {
  std::vector<std::string> paths;
  for (FcStrList* list : {FcConfigGetConfigFiles(nullptr), FcConfigGetConfigDirs(nullptr),
                          FcConfigGetFontDirs(nullptr)}) {
    if (!list) continue;
    while (FcChar8* path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<char*>(path));
    FcStrListDone(list);
  }
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string configHome = config && *config == '/' ? config : "";
  if (configHome.empty() && home && *home == '/') configHome = std::string(home) + "/.config";
  if (!configHome.empty()) {
    for (const char* tail : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"}) {
      paths.push_back(configHome + tail);
    }
  }
  if (home && *home == '/') {
    for (const char* tail : {"/.fonts.conf", "/.fonts.conf.d"}) {
      paths.push_back(home + std::string(tail));
    }
  }
  FcChar8* face = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &face) == FcResultMatch && face) {
    paths.emplace_back(reinterpret_cast<char*>(face));
  }
  return paths;
}

// Makes the folder of `file` and the cache folder above it when they are missing (0700, as
// the XDG rules ask), nothing further up; false when they are not there after all.
bool makeFolders(const std::string& file) {
  const std::string folder = file.substr(0, file.rfind('/'));
  const std::string cache = folder.substr(0, folder.rfind('/'));
  for (const std::string& made : {cache, folder}) {
    if (!made.empty() && ::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Writes `text` to a temporary file beside `file` and renames it over `file`.
void replaceFile(const std::string& file, const std::string& text) {
  if (!makeFolders(file)) return;
  std::string temporary = file + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  bool written = ::fchmod(fd, 0644) == 0;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) ::unlink(temporary.c_str());
}

// The answer's text in the file's text, when every line is as it should be; else "".
std::string validAnswer(const std::string& text, const FcPattern* wanted) {
  const size_t sumAt = text.rfind("sum ");
  if (sumAt == std::string::npos || text.substr(sumAt) != sumLine(text.substr(0, sumAt))) {
    return "";
  }
  const std::string_view body = std::string_view(text).substr(0, sumAt);
  const std::string head = headLines(wanted);
  if (head.empty() || !body.starts_with(head)) return "";
  return faceAfterPaths(body, head.size());
}

}  // namespace

std::string chartFaceCacheFile() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
    return std::string(cache) + "/orvo-graph/chart-face";
  }
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    return std::string(home) + "/.cache/orvo-graph/chart-face";
  }
  return "";
}

FcPattern* rememberedFace(const std::string& file, const FcPattern* wanted) noexcept {
  if (file.empty()) return nullptr;
  std::string face;
  try {
    face = validAnswer(fileText(file), wanted);
  } catch (const std::exception&) {  // no memory for the text: no answer
    return nullptr;
  }
  if (face.empty()) return nullptr;
  FcPattern* match = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
  FcChar8* faceFile = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &faceFile) != FcResultMatch) {
    FcPatternDestroy(match);  // an answer always names its file
    return nullptr;
  }
  return match;
}

void rememberFace(const std::string& file, const FcPattern* wanted,
                  const FcPattern* match) noexcept {
  if (file.empty()) return;
  try {
    std::string body = headLines(wanted);
    const std::string face = answerText(match);
    if (body.empty() || face.empty() || face.find('\n') != std::string::npos) return;
    for (const std::string& path : watchedPaths(match)) {
      if (path.find('\n') != std::string::npos) return;
      body += "path " + pathState(path) + " " + path + "\n";
    }
    body += "face " + face + "\n";
    replaceFile(file, body + sumLine(body));
  } catch (const std::exception&) {  // no memory for the text: nothing is remembered
  }
}

}  // namespace orvo
