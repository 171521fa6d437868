// The host's log lines: one access line per answered request, written once the answer is
// sent, and the writer used when the host is given none.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvo {

// Text from a request for the log: control characters shown as "?", "" shown as "-".
std::string printable(std::string_view text);

// A client address for a log line. Behind a trusted proxy it is text the proxy forwarded, which
// anyone may have written: only its first kLoggedClientBytes bytes are kept ("..." follows when
// it was longer), and control characters, blanks, bytes beyond ASCII, the markup characters
// < > & " and the backslash are written as \xHH. "" is shown as "-".
std::string clientForLog(std::string_view address);
constexpr size_t kLoggedClientBytes = 64;

// Views of what the request and its connection hold, for the one call of accessLine.
struct AccessRecord {
  std::string_view remoteAddress;  // the client's, written as clientForLog() gives it
  std::string_view method;         // "" when the request line could not be read
  std::string_view target;         // the whole target; only its path is logged
  int status = 0;
  size_t bodyBytes = 0;                                         // of the body as sent
  std::optional<std::chrono::steady_clock::duration> duration;  // none when never routed
};

// "REMOTE METHOD PATH STATUS BYTES DURATION", e.g. "127.0.0.1 GET /tu_dll.asp 200 5120 0.8ms";
// the query string is left out (it may carry values the log must not keep).
std::string accessLine(const AccessRecord& record);

// Writes `line` and a newline to the descriptor `fd` in one write (more only when the file
// takes part of it). Safe from several threads at once.
void writeLogLine(int fd, std::string_view line);

// writeLogLine on stderr.
void writeLogToStderr(std::string_view line);

}  // namespace orvo
