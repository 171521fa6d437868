// Access lines: "REMOTE METHOD PATH STATUS BYTES DURATION" with the query left out, control
// characters shown as "?" and missing parts as "-"; each line written whole to stderr.
#include "platform/http/access_log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using std::chrono::microseconds;

TEST(AccessLog, LinesNameTheRequestWithoutItsQuery) {
  struct Case {
    AccessRecord record;
    std::string line;
  } cases[] = {
      {{"127.0.0.1", "GET", "/tu_dll.asp?pass=x", 200, 5120, microseconds(800)},
       "127.0.0.1 GET /tu_dll.asp 200 5120 0.8ms"},
      {{"::1", "POST", "/index.asp", 302, 0, microseconds(12345)}, "::1 POST /index.asp 302 0 12.3ms"},
      {{"10.0.0.2", "", "", 400, 12, std::nullopt}, "10.0.0.2 - - 400 12 -"},
      {{"10.0.0.2", "GET", "/a\tb\x7F\n?x=\n", 404, 14, microseconds(0)},
       "10.0.0.2 GET /a?b?? 404 14 0.0ms"},
  };
  for (const Case& c : cases) EXPECT_EQ(accessLine(c.record), c.line);
}

TEST(AccessLog, LinesOfSeveralThreadsNeverInterleave) {
  testing::TempDir dir;
  const std::string path = dir.file("stderr.txt");
  // Text already buffered for stderr goes out now, before descriptor 2 points at the test's file
  // and it would be counted among the lines.
  fflush(stderr);
  int saved = ::dup(STDERR_FILENO);
  {
    std::ofstream create(path);
  }
  // O_APPEND makes the system place each write at the current end of the file.
  int file = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(file, 0);
  ::dup2(file, STDERR_FILENO);
  std::vector<std::thread> threads;
  for (char mark : {'a', 'b', 'c', 'd'}) {
    threads.emplace_back([mark] {
      for (int i = 0; i < 500; ++i) writeLogToStderr(std::string(300, mark));
    });
  }
  // All writers must be done before stderr is restored below, or late lines would miss the file.
  for (std::thread& thread : threads) thread.join();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(file);

  // Each thread repeats its own letter, so a torn or mixed line shows as a wrong length or a
  // second letter. Four threads of 500 lines give 2000.
  std::ifstream in(path);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    ASSERT_EQ(line.size(), 300u);
    ASSERT_EQ(line, std::string(300, line[0])) << "line " << lines;
  }
  EXPECT_EQ(lines, 2000);
}

}  // namespace
}  // namespace orvo
