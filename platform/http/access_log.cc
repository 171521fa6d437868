// Formatting access lines and writing log lines to stderr.
#include "platform/http/access_log.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/http/form_decoding.h"

namespace orvo {

namespace {

// Appends `text` as printable() gives it.
void appendPrintable(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += '-';
    return;
  }
  size_t start = out.size();
  out.append(text);
  for (size_t i = start; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x20 || c == 0x7F) out[i] = '?';
  }
}

// True for the bytes clientForLog() writes as \xHH.
bool escapedInClient(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '&' || c == '"' || c == '\\';
}

void appendClient(std::string& out, std::string_view address) {
  if (address.empty()) {
    out += '-';
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : address.substr(0, kLoggedClientBytes)) {
    auto c = static_cast<unsigned char>(ch);
    if (!escapedInClient(c)) {
      out += ch;
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  if (address.size() > kLoggedClientBytes) out += "...";
}

}  // namespace

std::string clientForLog(std::string_view address) {
  std::string out;
  appendClient(out, address);
  return out;
}

std::string printable(std::string_view text) {
  std::string out;
  appendPrintable(out, text);
  return out;
}

std::string accessLine(const AccessRecord& record) {
  std::string line;
  line.reserve(96 + record.remoteAddress.size() + record.target.size());
  appendClient(line, record.remoteAddress);
  line += ' ';
  appendPrintable(line, record.method);
  line += ' ';
  appendPrintable(line, pathPart(record.target));
  char numbers[64];
  char* end = numbers;
  *end++ = ' ';
  end = std::to_chars(end, numbers + 24, record.status).ptr;  // up to 11 characters
  *end++ = ' ';
  end = std::to_chars(end, numbers + 48, record.bodyBytes).ptr;  // up to 20
  *end++ = ' ';
  line.append(numbers, end);
  if (record.duration) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(*record.duration);
    // Milliseconds with one decimal, rounded as printf's "%.1f" rounds.
    end = std::to_chars(numbers, numbers + sizeof numbers,
                        static_cast<double>(micros.count()) / 1000.0, std::chars_format::fixed, 1)
              .ptr;
    line.append(numbers, end);
    line += "ms";
  } else {
    line += '-';
  }
  return line;
}

void writeLogToStderr(std::string_view line) { writeLogLine(STDERR_FILENO, line); }

void writeLogLine(int fd, std::string_view line) {
  // One write(2) per line: lines of several threads never interleave, and nothing waits in a
  // buffer that a crash would lose. The newline goes in the same call.
  char newline = '\n';
  iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
  size_t total = line.size() + 1;
  ssize_t n = 0;
  do {
    n = ::writev(fd, parts, 2);
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || static_cast<size_t>(n) == total) return;
  // A short write (a full pipe, a signal): the rest follows with plain writes.
  std::string rest(line);
  rest += newline;
  for (auto done = static_cast<size_t>(n); done < rest.size();) {
    n = ::write(fd, rest.data() + done, rest.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace orvo
