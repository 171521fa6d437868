// Programs run by test fixtures: a command run to its end with its output kept, a server
// started in the background and stopped again, a free port on 127.0.0.1, and the user a
// server that refuses root runs as.
#pragma once

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvo::testing {

// The output and exit status of a program run to its end; status -1 when it could not start.
struct ProgramRun {
  int status = -1;
  std::string output;  // stdout and stderr together
  bool ok() const { return status == 0; }
};

// Starts argv[0] (looked up in PATH) with stdout and stderr appended to `logFile`, stdin from
// /dev/null. Returns the child's pid, or -1.
inline pid_t spawnProgram(const std::vector<std::string>& argv, const std::string& logFile) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit status of a child, waiting for it; -1 when it did not exit normally.
inline int waitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs a program to its end; its output is read from `logFile`, which it is written to.
inline ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& logFile) {
  std::filesystem::remove(logFile);
  ProgramRun run;
  pid_t pid = spawnProgram(argv, logFile);
  if (pid < 0) return run;
  run.status = waitForExit(pid);
  std::ifstream in(logFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

// Stops a background server: SIGTERM, then SIGKILL when it is still running after `grace`.
inline void stopProgram(pid_t pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (auto waited = std::chrono::milliseconds(0); waited < grace;
       waited += std::chrono::milliseconds(20)) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A port on 127.0.0.1 that nothing listened on a moment ago (0 when none could be found).
inline int freeLocalPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// The account a server that refuses root runs as when the tests run as root: "postgres"
// where the PostgreSQL package made it, else "nobody"; "" when the tests are not root.
inline std::string serverAccount() {
  if (geteuid() != 0) return "";
  return getpwnam("postgres") ? "postgres" : "nobody";
}

// argv run as `account` (through runuser), or as it is for "".
inline std::vector<std::string> asAccount(const std::string& account,
                                          std::vector<std::string> argv) {
  if (account.empty()) return argv;
  argv.insert(argv.begin(), {"runuser", "-u", account, "--"});
  return argv;
}

// Gives a folder and everything in it to `account` ("" leaves it as it is).
inline bool giveTo(const std::string& account, const std::filesystem::path& folder) {
  if (account.empty()) return true;
  const passwd* user = getpwnam(account.c_str());
  if (!user) return false;
  bool ok = chown(folder.c_str(), user->pw_uid, user->pw_gid) == 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    ok = chown(entry.path().c_str(), user->pw_uid, user->pw_gid) == 0 && ok;
  }
  return ok;
}

}  // namespace orvo::testing
