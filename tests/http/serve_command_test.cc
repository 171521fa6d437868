// orvo-graph serve: argument checks, and a real run in a child process that serves the
// installation until SIGTERM and then exits 0.
#include "app/serve_command.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "assets/assets.h"
#include "platform/text.h"
#include "tests/support/command_run.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::Installation;
using testing::TempDir;

using Outcome = testing::CommandResult;

// Runs the command inside the test process and collects its exit code and both output texts. It
// suits only arguments that make serveCommand return by itself; a start that succeeds would serve
// on and block the test, which is what ServedChild is for.
Outcome serve(const std::vector<std::string>& args) {
  return testing::runCommand(serveCommand, args);
}

TEST(ServeCommandTest, HelpDescribesTheOptions) {
  Outcome r = serve({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* option :
       {"--listen", "--threads", "--charset", "--session-timeout", "--web-root"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

TEST(ServeCommandTest, BadArgumentsExitTwoWithTheCause) {
  Installation inst;
  TempDir empty;
  const std::string& dir = inst.folder();
  struct Case {
    std::vector<std::string> args;
    // Only a part of the expected error text, because the check below searches for it with find.
    // Port 70000 gets the same message as a missing host, being above 65535, and "4x" shows that
    // digits followed by other characters are refused as a whole.
    std::string message;
  } cases[] = {
      {{}, "the installation folder DIR is missing"},
      {{dir + "/nowhere"}, "does not exist"},
      {{empty.path()}, "holds no chart store orvo.mdb"},
      {{dir, "extra"}, "unexpected argument 'extra'"},
      {{dir, "--port", "80"}, "unknown option '--port'"},
      {{dir, "--listen"}, "--listen needs a value"},
      {{dir, "--listen", "8080"}, "--listen needs HOST:PORT"},
      {{dir, "--listen", "127.0.0.1:70000"}, "--listen needs HOST:PORT"},
      {{dir, "--threads", "0"}, "--threads needs a number from 1 to 1024"},
      {{dir, "--threads", "4x"}, "--threads needs a number"},
      {{dir, "--charset", "latin1"}, "--charset needs gbk or utf-8"},
      {{dir, "--session-timeout", "0"}, "--session-timeout needs whole minutes"},
      {{dir, "--web-root", empty.file("none")}, "is not a folder"},
      {{dir, "--web-root", dir}, "lies inside the installation folder"},
  };
  for (const Case& c : cases) {
    Outcome r = serve(c.args);
    // Joins the arguments so that a failure names its case; the first case has none and prints an
    // empty text.
    std::string words;
    for (const auto& a : c.args) words += a + " ";
    EXPECT_EQ(r.code, 2) << words;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << words << "\n" << r.err;
  }
}

TEST(ServeCommandTest, PortInUseExitsOne) {
  Installation inst;
  // The blocker never serves a request: its bound socket alone occupies the port. Exit code 1 then
  // tells a failed start from wrong arguments, which give 2.
  httplib::Server blocker;
  int port = blocker.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  Outcome r = serve({inst.folder(), "--listen", "127.0.0.1:" + std::to_string(port)});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot listen on"), std::string::npos) << r.err;
}

// Runs serveCommand in a child process with its output in a pipe; reads the line that names
// the address.
class ServedChild {
 public:
  explicit ServedChild(const std::vector<std::string>& args) {
    int fds[2];
    // The pipe has to exist before the fork, so that both processes hold its ends.
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    // The child sends both streams into the pipe, so a start-up error also shows up in
    // firstLine(). It leaves through _exit, which runs no destructors or exit handlers of the
    // copied test process and flushes no stream buffers.
    if (pid_ == 0) {
      ::close(fds[0]);
      ::dup2(fds[1], STDOUT_FILENO);
      ::dup2(fds[1], STDERR_FILENO);
      ::_exit(serveCommand(args, std::cout, std::cerr));
    }
    ::close(fds[1]);
    // With the parent's write end closed, read() reports end of file once the child is gone,
    // instead of blocking forever.
    output_ = fds[0];
  }
  ~ServedChild() {
    // Covers a test that stopped at a failed assertion or a wait() that ran out of time. A child
    // already waited for must not be signalled, since the system may have given its pid to another
    // process.
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
  }

  // The first line the child wrote ("" when it ended first).
  std::string firstLine() {
    // Reads byte by byte, so nothing after the newline is taken from the pipe. This blocks until a
    // line or the end of output comes; there is no time limit.
    std::string line;
    char c;
    while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void signal(int number) { ::kill(pid_, number); }
  // The exit code, or -1 when the child did not exit normally within `seconds`.
  int wait(int seconds) {
    // Polls every 10 ms, 100 rounds to the second: wait(10) makes up to 1000 rounds. A timeout
    // leaves reaped_ false, so the destructor still kills the child.
    for (int i = 0; i < seconds * 100; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(10000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool reaped_ = false;
};

TEST(ServeCommandTest, ServesTheInstallationUntilSigtermThenExitsZero) {
  Installation inst;
  // Port 0 lets the system pick a free port, which the test can learn only from the child's first
  // line.
  ServedChild child({inst.folder(), "--listen", "127.0.0.1:0", "--threads", "2"});
  std::string line = child.firstLine();
  size_t at = line.find("http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << line;
  int port = std::stoi(line.substr(at + 17));
  EXPECT_NE(line.find(std::filesystem::canonical(inst.folder()).string()), std::string::npos);

  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10);
  client.set_url_encode(false);
  // The real component: a chart that does not exist ends the page silently; an id that is no
  // number is the page's error.
  auto missing = client.Get("/tu_dll.asp?id_tu=12345&int1=0&int2=0");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 200);
  EXPECT_EQ(missing->body, "");
  EXPECT_EQ(missing->get_header_value("Content-Type"), "text/html; charset=GBK");
  auto wrong = client.Get("/tu_dll.asp?id_tu=abc&int1=0&int2=0");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 500);
  // The page arrives in GBK, so it is converted before the search for a UTF-8 literal.
  EXPECT_NE(gbkToUtf8(wrong->body).find("类型不匹配"), std::string::npos);
  auto image = client.Get("/bg1.gif");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->status, 200);
  EXPECT_EQ(image->body, assets::kBg1Gif);
  auto root = client.Get("/");
  ASSERT_TRUE(root);
  // The client does not follow redirects unless told to, so the 302 itself is visible here.
  EXPECT_EQ(root->status, 302);
  EXPECT_EQ(root->get_header_value("Location"), "/index.asp");
  auto store = client.Get("/orvo.mdb");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->status, 404);

  child.signal(SIGTERM);
  // A child killed by the signal's default action would give -1, so 0 also proves that the command
  // handled SIGTERM and returned.
  EXPECT_EQ(child.wait(10), 0);
}

TEST(ServeCommandTest, SigintAlsoEndsItWithExitZero) {
  Installation inst;
  ServedChild child({inst.folder(), "--listen", "127.0.0.1:0"});
  ASSERT_NE(child.firstLine().find("http://"), std::string::npos);
  child.signal(SIGINT);
  EXPECT_EQ(child.wait(10), 0);
}

}  // namespace
}  // namespace orvo
