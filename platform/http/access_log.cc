// Formatting access lines and writing log lines to stderr.
#include "platform/http/access_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/http/form_decoding.h"

namespace orvo {

std::string printable(std::string_view text) {
  std::string out(text.empty() ? "-" : text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

std::string accessLine(const AccessRecord& record) {
  std::string duration = "-";
  if (record.duration) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(*record.duration);
    char text[32];
    std::snprintf(text, sizeof text, "%.1fms", static_cast<double>(micros.count()) / 1000.0);
    duration = text;
  }
  return printable(record.remoteAddress) + " " + printable(record.method) + " " +
         printable(pathPart(record.target)) + " " + std::to_string(record.status) + " " +
         std::to_string(record.bodyBytes) + " " + duration;
}

void writeLogToStderr(std::string_view line) {
  // One write(2) per line: lines of several threads never interleave, and nothing waits in a
  // buffer that a crash would lose.
  std::string text(line);
  text += '\n';
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace orvo
