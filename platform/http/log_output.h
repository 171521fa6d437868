// Where the host's log lines go: standard error as they are; standard error with the syslog
// priority prefixes the journal reads ("<3>" for errors, "<6>" for access lines) when it is the
// journal's stream; or a file the operator names, opened again on request so that logrotate
// can move it away. Every line is one write, so the lines of several threads never mix.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

enum class LogPriority : int {
  kError = 3,    // errors of pages and of the host, refusals
  kWarning = 4,  // a setting that cannot be read, and is taken as its default
  kInfo = 6,     // access lines, notices
};

// True when `journalStream` (the value of JOURNAL_STREAM, "DEVICE:INODE", which systemd sets
// for a service whose output goes to the journal; null when unset) names the file standard
// error is open on. A variable inherited by a program whose stderr goes elsewhere is no match.
bool stderrIsJournal(const char* journalStream);

class LogOutput {
 public:
  // Lines to standard error: as they are, or with priority prefixes when `journal`.
  explicit LogOutput(bool journal);
  ~LogOutput();
  LogOutput(const LogOutput&) = delete;
  LogOutput& operator=(const LogOutput&) = delete;

  // From now on lines are appended to the file at `path`, made (mode 0640) when missing.
  // Returns "" when it is open, else why not (lines then still go to standard error). Call
  // before any thread writes.
  std::string openFile(const std::string& path);
  // Opens the file at its path again, after logrotate moved it away: lines written from now on
  // go to the new file, none is lost or split. Returns "" when done or when no file is used,
  // else why not (lines then go on to the old file). Safe while other threads write.
  std::string reopen();

  // Writes `line` and a newline in one write. In the journal and in a file, a line break
  // inside `line` is written as a blank, so that one line stays one entry. Safe from any
  // thread.
  void write(LogPriority priority, std::string_view line) const;

  bool journal() const { return journal_; }
  bool toFile() const { return !path_.empty(); }

 private:
  const bool journal_;
  std::string path_;  // "" for standard error
  int fd_;            // the file's descriptor number never changes: reopen() puts the new
                      // file under the same number (dup2), so writers need no lock
};

}  // namespace orvo
