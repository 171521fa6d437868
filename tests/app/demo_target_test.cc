// `make demo` after its build step (the Makefile's demo-serve, run with the program under test,
// a temporary demo folder and a free port on 127.0.0.1): the folder and its password are made
// once and kept, a second run beside a serving demo changes nothing, and demo-reset makes a new
// folder with a new password.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "component/ini_reader.h"
#include "component/password_hash.h"
#include "tests/http/raw_client.h"
#include "tests/support/child_process.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace orvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment without the variables of a make that runs the tests, so that the make the
// test starts is a make of its own (no jobserver of the outer one).
std::vector<std::string> ownEnvironment() {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text = *entry;
    if (text.starts_with("MAKEFLAGS=") || text.starts_with("MFLAGS=") ||
        text.starts_with("MAKELEVEL=")) {
      continue;
    }
    kept.emplace_back(text);
  }
  return kept;
}

// Starts argv[0] (looked up in PATH) with `env`, in a process group of its own, with stdout
// and stderr appended to `logFile` and stdin from /dev/null. Returns the child's pid, or -1.
pid_t spawnInOwnGroup(std::vector<std::string> argv, std::vector<std::string> env,
                      const std::string& logFile) {
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One run of `make demo-serve` with the program under test, in a process group of its own so
// that stopping it stops the server it started too; its output goes to a log file.
class DemoRun {
 public:
  DemoRun(const std::string& folder, int port, std::string log, bool reset = false)
      : log_(std::move(log)) {
    std::vector<std::string> argv = {"make",
                                     "-s",
                                     "--no-print-directory",
                                     "-C",
                                     ORVO_SOURCE_DIR,
                                     "demo-serve",
                                     std::string("ORVO_GRAPH=") + ORVO_PROGRAM,
                                     "DEMO_DIR=" + folder,
                                     "DEMO_LISTEN=127.0.0.1:" + std::to_string(port)};
    if (reset) argv.push_back("DEMO_RESET=yes");
    fs::remove(log_);
    pid_ = spawnInOwnGroup(std::move(argv), ownEnvironment(), log_);
  }
  ~DemoRun() { stop(); }
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  // Waits until the demo serves (true) or the run has ended (false), ten seconds at most.
  bool serving() {
    auto says = [this] { return output().find("Serving ") != std::string::npos; };
    for (int i = 0; i < 400 && !says() && !ended(); ++i) std::this_thread::sleep_for(25ms);
    return says();
  }
  // Waits for the run to end by itself and gives its exit code (-1 when it did not in time).
  int exitCode() {
    for (int i = 0; i < 400 && !ended(); ++i) std::this_thread::sleep_for(25ms);
    return ended() && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  // Stops make and the server with SIGTERM (SIGKILL when they are still there after 5 s).
  void stop() {
    if (ended()) return;
    const pid_t group = pid_;  // make leads its group; ended() forgets its pid
    ::kill(-group, SIGTERM);
    for (int i = 0; i < 250 && !ended(); ++i) std::this_thread::sleep_for(20ms);
    ::kill(-group, SIGKILL);  // whatever of the group is still there
    if (!ended()) ::waitpid(group, &status_, 0);
    pid_ = -1;
  }
  std::string output() const { return testing::readFile(log_); }
  // The password printed on the line "Administrator password: ...", "" when none was.
  std::string printedPassword() const {
    const std::string text = output();
    const std::string mark = "Administrator password: ";
    size_t at = text.find(mark);
    if (at == std::string::npos) return "";
    std::string word = text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
    return word.find(' ') == std::string::npos ? word : "";
  }

 private:
  // True once make has exited (reaped here) or could not start.
  bool ended() {
    if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
  }

  std::string log_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// True when the console at `port` takes `password`: its answer to the login is the
// logged-in page, with the logout link.
bool logsIn(int port, const std::string& password) {
  const std::string form = "pass=" + password;
  testing::RawConnection connection(port, 20s);
  if (!connection.connected()) return false;
  connection.send(
      "POST /index.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(form.size()) + "\r\n\r\n" + form);
  return connection.receiveResponse().find("index.asp?a=out") != std::string::npos;
}

std::string storedPassword(const std::string& folder) {
  return GetIniValue("配置信息", "System_pass", folder + "/system.ini");
}

class DemoTarget : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  const std::string folder = tmp.file("demo");
  const int port = testing::freeLocalPort();
  std::string log(const char* name) const { return tmp.file(name); }
};

TEST_F(DemoTarget, ASecondRunBesideAServingDemoLeavesItsFolderAndPassword) {
  ASSERT_GT(port, 0);
  DemoRun first(folder, port, log("first.log"));
  ASSERT_TRUE(first.serving()) << first.output();
  const std::string password = first.printedPassword();
  ASSERT_EQ(password.size(), 20u) << first.output();
  const std::string settings = testing::readFile(folder + "/system.ini");

  for (bool reset : {false, true}) {
    DemoRun second(folder, port, log("second.log"), reset);
    EXPECT_EQ(second.exitCode(), 2) << "make's code for a failed recipe";
    EXPECT_NE(
        second.output().find("something already answers on 127.0.0.1:" + std::to_string(port)),
        std::string::npos)
        << second.output();
    EXPECT_EQ(second.output().find("Administrator password"), std::string::npos);
    EXPECT_EQ(testing::readFile(folder + "/system.ini"), settings) << "reset " << reset;
  }
  EXPECT_TRUE(fs::exists(folder + "/demo.db"));
  EXPECT_TRUE(logsIn(port, password)) << "the first demo's password still works";
  EXPECT_FALSE(logsIn(port, password + "x"));
}

TEST_F(DemoTarget, KeepsTheFolderAndItsPasswordUntilReset) {
  ASSERT_GT(port, 0);
  const std::string kept = folder + "/ADMIN-PASSWORD.txt";
  std::string password;
  {
    DemoRun made(folder, port, log("made.log"));
    ASSERT_TRUE(made.serving()) << made.output();
    password = made.printedPassword();
    ASSERT_FALSE(password.empty()) << made.output();
  }
  EXPECT_TRUE(passwordMatches(storedPassword(folder), password));
  EXPECT_EQ(testing::readFile(kept), password + "\n");
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  {
    DemoRun again(folder, port, log("again.log"));
    ASSERT_TRUE(again.serving()) << again.output();
    EXPECT_EQ(again.output().find(password), std::string::npos) << "printed only when made";
    EXPECT_NE(again.output().find("the one printed when " + folder + " was made, kept in " + kept),
              std::string::npos)
        << again.output();
    EXPECT_TRUE(logsIn(port, password));
  }

  DemoRun reset(folder, port, log("reset.log"), true);
  ASSERT_TRUE(reset.serving()) << reset.output();
  const std::string renewed = reset.printedPassword();
  ASSERT_FALSE(renewed.empty()) << reset.output();
  EXPECT_NE(renewed, password);
  EXPECT_EQ(testing::readFile(kept), renewed + "\n");
  EXPECT_TRUE(logsIn(port, renewed));
  EXPECT_FALSE(logsIn(port, password));
}

// demo-reset removes only a folder the demo made: one without demo.db is left as it is.
TEST_F(DemoTarget, ResetLeavesAFolderThatIsNoDemo) {
  ASSERT_GT(port, 0);
  fs::create_directory(folder);
  tmp.write("demo/notes.txt", "mine");
  DemoRun reset(folder, port, log("reset.log"), true);
  EXPECT_EQ(reset.exitCode(), 2);
  EXPECT_NE(reset.output().find("holds no demo.db"), std::string::npos) << reset.output();
  EXPECT_EQ(testing::readFile(folder + "/notes.txt"), "mine");
}

}  // namespace
}  // namespace orvo
