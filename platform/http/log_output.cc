// The log's destinations: standard error, the journal's stream, or a file.
#include "platform/http/log_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/http/access_log.h"

namespace orvo {

namespace {

// Reads "DEVICE:INODE" (two decimal numbers) into `device` and `inode`.
bool readJournalStream(std::string_view text, uint64_t& device, uint64_t& inode) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const char* end = text.data() + colon;
  auto first = std::from_chars(text.data(), end, device);
  // from_chars stops at the first character it cannot use and still reports success, so "8x:12"
  // would pass as device 8 if the end pointer were not checked too.
  if (first.ec != std::errc() || first.ptr != end) return false;
  auto second = std::from_chars(end + 1, text.data() + text.size(), inode);
  return second.ec == std::errc() && second.ptr == text.data() + text.size();
}

int openForAppending(const std::string& path) {
  // O_APPEND puts each write at the current end of the file, and O_CREAT lets reopen() make a new
  // file once the old one has been moved away. The mode is narrowed by the umask.
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

}  // namespace

bool stderrIsJournal(const char* journalStream) {
  uint64_t device = 0, inode = 0;
  if (!journalStream || !readJournalStream(journalStream, device, inode)) return false;
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0) return false;
  return static_cast<uint64_t>(st.st_dev) == device && static_cast<uint64_t>(st.st_ino) == inode;
}

LogOutput::LogOutput(bool journal) : journal_(journal), fd_(STDERR_FILENO) {}

LogOutput::~LogOutput() {
  // Standard error belongs to the process, so only a descriptor that openFile() obtained is
  // closed.
  if (fd_ != STDERR_FILENO) ::close(fd_);
}

std::string LogOutput::openFile(const std::string& path) {
  int fd = openForAppending(path);
  if (fd < 0) return "cannot open the log file " + path + ": " + std::strerror(errno);
  // The new file is already open here, so a failed call leaves the previous destination in use. A
  // file from an earlier call is closed, standard error is not.
  if (fd_ != STDERR_FILENO) ::close(fd_);
  fd_ = fd;
  path_ = path;
  return "";
}

std::string LogOutput::reopen() {
  // Without a file, fd_ is standard error itself, which the dup2 below would replace.
  if (path_.empty()) return "";
  int fd = openForAppending(path_);
  if (fd < 0) return "cannot open the log file " + path_ + " again: " + std::strerror(errno);
  // dup2 swaps the file under fd_ at once: a write in progress finishes on the old file.
  int rc = ::dup2(fd, fd_);
  // Saved before close(), which may overwrite the errno that dup2 set.
  const int error = errno;
  ::close(fd);
  if (rc < 0) return "cannot open the log file " + path_ + " again: " + std::strerror(error);
  return "";
}

void LogOutput::write(LogPriority priority, std::string_view line) const {
  // Plain standard error gets the line uncopied, with its line breaks kept.
  if (!journal_ && path_.empty()) return writeLogLine(fd_, line);
  std::string text;
  text.reserve(line.size() + 3);
  if (journal_ && path_.empty()) {
    text += '<';
    text += static_cast<char>('0' + static_cast<int>(priority));
    text += '>';
  }
  // Blanking starts after the prefix, if there is one. Each break character becomes one blank, so
  // "a\r\nb" is written with two blanks between a and b.
  const size_t start = text.size();
  text.append(line);
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') text[i] = ' ';
  }
  writeLogLine(fd_, text);
}

}  // namespace orvo
