// The log's destinations on their own: standard error with the journal's priority prefixes,
// one entry per line whatever the line holds, and a file that is opened again after it was
// moved away while other threads write.
#include "platform/http/log_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/command_run.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using testing::readFile;

// Standard error goes to `path` while it lives.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) : saved_(::dup(STDERR_FILENO)) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StderrToFile() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

 private:
  int saved_;
};

TEST(LogOutput, WritesEachLineAsOneEntryWithItsPriorityOnlyInTheJournal) {
  testing::TempDir dir;
  struct Case {
    bool journal;
    std::string expected;
  } cases[] = {
      // A line break inside a line would start a journal entry without its priority.
      {true, "<3>page error on /x: 13 two lines \n<6>127.0.0.1 GET / 200 0 0.1ms\n"},
      {false, "page error on /x: 13 two\nlines\r\n127.0.0.1 GET / 200 0 0.1ms\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.journal ? "journal" : "plain");
    {
      StderrToFile redirect(path);
      LogOutput log(c.journal);
      log.write(LogPriority::kError, "page error on /x: 13 two\nlines\r");
      log.write(LogPriority::kInfo, "127.0.0.1 GET / 200 0 0.1ms");
    }
    EXPECT_EQ(readFile(path), c.expected) << (c.journal ? "journal" : "plain stderr, as it was");
  }
}

TEST(LogOutput, AFileMovedAwayIsOpenedAgainWithoutLosingALine) {
  testing::TempDir dir;
  const std::string path = dir.file("serve.log");
  LogOutput log(true);  // the journal's prefixes are for standard error only
  ASSERT_EQ(log.openFile(path), "");
  log.write(LogPriority::kError, "first");
  std::atomic<int> written{0};
  std::vector<std::thread> writers;
  writers.reserve(4);
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        log.write(LogPriority::kInfo, "line " + std::to_string(t) + " " + std::to_string(i));
        ++written;
      }
    });
  }
  while (written < 1000) std::this_thread::yield();
  std::filesystem::rename(path, path + ".1");
  ASSERT_EQ(log.reopen(), "");
  for (std::thread& writer : writers) writer.join();
  log.write(LogPriority::kInfo, "last");

  const std::string before = readFile(path + ".1"), after = readFile(path);
  EXPECT_TRUE(before.starts_with("first\n")) << before.substr(0, 40);
  EXPECT_TRUE(after.ends_with("last\n"));
  std::istringstream lines(before + after);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line == "first" || line == "last" || line.starts_with("line ")) << line;
    ++count;
  }
  EXPECT_EQ(count, 2 + 4 * 2000) << "every line whole, in one file or the other";
  EXPECT_FALSE(std::filesystem::exists(path + ".2"));
}

TEST(LogOutput, AFileThatCannotBeOpenedSaysWhy) {
  testing::TempDir dir;
  LogOutput log(false);
  EXPECT_NE(log.openFile(dir.file("no/such/folder/serve.log")).find("cannot open the log file"),
            std::string::npos);
  EXPECT_FALSE(log.toFile());
  EXPECT_EQ(log.reopen(), "") << "without a file there is nothing to open again";
}

}  // namespace
}  // namespace orvo
