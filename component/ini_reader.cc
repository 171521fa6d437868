// Profile file reading on raw bytes: the structure (brackets, "=", quotes) is found at
// character boundaries of the file's encoding, so a GBK trail byte that looks like "]" or
// "=" is never taken for one; names and values become UTF-8 only once they are cut out.
#include "component/ini_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text.h"

namespace orvo {

namespace {

enum class Encoding { Gbk, Utf8 };

// Byte length of the character starting at s[i]: in GBK a lead byte and the byte after it
// (what is left at the end of the text), in UTF-8 the text code's characters, so that a byte
// that begins no well-formed sequence never swallows the "]" or "=" after it.
size_t charWidth(std::string_view s, size_t i, Encoding enc) {
  if (enc == Encoding::Utf8) return utf8CharSize(s, i);
  auto b = static_cast<unsigned char>(s[i]);
  size_t width = b >= 0x81 && b <= 0xFE ? 2 : 1;
  return i + width <= s.size() ? width : s.size() - i;
}

// Position of the ASCII character c at a character boundary, or npos.
size_t findChar(std::string_view s, char c, Encoding enc) {
  for (size_t i = 0; i < s.size(); i += charWidth(s, i, enc)) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

std::string_view trim(std::string_view s) {
  const std::string_view blanks = kIniBlanks;
  size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

std::string_view unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

// The longest prefix of at most `limit` bytes that ends at a character boundary.
std::string_view cutBytes(std::string_view s, size_t limit, Encoding enc) {
  size_t end = 0;
  while (end < s.size()) {
    size_t next = end + charWidth(s, end, enc);
    if (next > limit) break;
    end = next;
  }
  return s.substr(0, end);
}

std::string toUtf8(std::string_view s, Encoding enc) {
  return enc == Encoding::Gbk ? gbkToUtf8(s) : std::string(s);
}

bool sameName(std::string_view raw, std::string_view name, Encoding enc) {
  return equalsNoCase(toUtf8(trim(raw), enc), trim(name));
}

}  // namespace

std::string readIniValue(std::string_view content, std::string_view section, std::string_view key) {
  Encoding enc = Encoding::Gbk;
  if (content.starts_with("\xEF\xBB\xBF")) {
    enc = Encoding::Utf8;
    content.remove_prefix(3);
  }
  bool inSection = false;
  while (!content.empty()) {
    size_t eol = content.find('\n');
    std::string_view line = trim(content.substr(0, eol));
    content = eol == std::string_view::npos ? std::string_view() : content.substr(eol + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = findChar(line, ']', enc);
      if (inSection) return {};  // the key is not in the first section of the name
      inSection =
          close != std::string_view::npos && sameName(line.substr(1, close - 1), section, enc);
      continue;
    }
    if (!inSection) continue;
    size_t eq = findChar(line, '=', enc);
    if (eq == std::string_view::npos || !sameName(line.substr(0, eq), key, enc)) continue;
    std::string_view value = unquote(trim(line.substr(eq + 1)));
    return toUtf8(cutBytes(value, kIniValueLimit, enc), enc);
  }
  return {};
}

std::string readProfileFile(const std::string& fileName) {
  // Opened without blocking, so that a pipe in the file's place cannot hold the page; the
  // flag does nothing to the reads of a regular file.
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::string content;
  struct stat info {};
  bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[8192];
  while (whole) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      content.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      whole = false;
    }
  }
  ::close(fd);
  return whole ? content : std::string();
}

std::string GetIniValue(std::string_view section, std::string_view key,
                        const std::string& fileName) {
  return readIniValue(readProfileFile(fileName), section, key);
}

}  // namespace orvo
