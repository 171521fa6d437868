// The settings file rewrite: works on the file's bytes line by line. Only ASCII is looked for
// ("[", "=", the key); "=" never occurs inside a GBK character, and a line start is always a
// character boundary, so GBK text elsewhere passes through untouched.
#include "app/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "component/ini_reader.h"
#include "component/settings.h"
#include "component/settings_file.h"
#include "platform/text.h"

namespace orvo {

namespace {

std::string_view trimmed(std::string_view s) {
  size_t begin = s.find_first_not_of(kIniBlanks);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kIniBlanks) - begin + 1);
}

// The lines of `content`, each with its own line ending.
std::vector<std::string_view> splitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < content.size();) {
    size_t end = content.find('\n', start);
    end = end == std::string_view::npos ? content.size() : end + 1;
    lines.push_back(content.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The section a header line opens (its name in the file's bytes), or nothing.
bool isSectionHeader(std::string_view line, std::string_view& name) {
  std::string_view t = trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = trimmed(t.substr(1, t.size() - 2));
  return true;
}

bool isKeyLine(std::string_view line, std::string_view key) {
  size_t eq = line.find('=');
  return eq != std::string_view::npos && equalsNoCase(trimmed(line.substr(0, eq)), key);
}

std::string_view lineEnding(std::string_view line) {
  if (line.ends_with("\r\n")) return "\r\n";
  return line.ends_with("\n") ? "\n" : "";
}

// The index of the first header line of the settings section, or lines.size().
size_t findSection(const std::vector<std::string_view>& lines) {
  const std::string section = utf8ToGbk(kSettingsSection);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (isSectionHeader(lines[i], name) && equalsNoCase(name, section)) return i;
  }
  return lines.size();
}

}  // namespace

std::string withSettingValue(std::string_view content, std::string_view key,
                             std::string_view value) {
  std::vector<std::string_view> lines = splitLines(content);
  const std::string setting = std::string(key) + "=" + std::string(value);
  const size_t header = findSection(lines);
  if (header == lines.size()) {
    std::string out(content);
    if (!out.empty() && !out.ends_with("\n")) out += "\r\n";
    return out + "[" + utf8ToGbk(kSettingsSection) + "]\r\n" + setting + "\r\n";
  }
  const std::string_view eol =
      lineEnding(lines[header]).empty() ? "\r\n" : lineEnding(lines[header]);
  std::string out;
  bool inSection = true, written = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (i > header && isSectionHeader(lines[i], name)) {
      if (inSection && !written) out += setting + std::string(eol);  // the key was missing
      inSection = false;
      written = true;
    }
    if (i > header && inSection && !written && isKeyLine(lines[i], key)) {
      out += setting + std::string(lineEnding(lines[i]));
      written = true;
      continue;
    }
    out += lines[i];
    if (i == header && lineEnding(lines[i]).empty()) out += eol;
  }
  if (!written) {
    if (!out.ends_with("\n")) out += eol;
    out += setting + std::string(eol);
  }
  return out;
}

std::string replaceFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return temp + ": " + std::strerror(errno);
  bool ok = ::fchmod(fd, 0600) == 0 &&
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return path + ": " + why;
  }
  forgetSettingsLook(path);  // this process's next page reads what it has just written
  return "";
}

}  // namespace orvo
