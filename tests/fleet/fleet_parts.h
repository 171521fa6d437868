// The parts of a fleet for tests and benchmarks: `orvo-graph serve` processes on free
// 127.0.0.1 ports over installations made by `orvo-graph init --store`, and Debian's nginx in
// front of them with the configuration of docs/fleet.md, its ports changed.
#pragma once

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_dir.h"

namespace orvo::testing {

inline constexpr char kNginx[] = "/usr/sbin/nginx";

// GET `path` of 127.0.0.1:port; the answer, or nothing when none came.
inline httplib::Result getFrom(int port, const std::string& path,
                               const httplib::Headers& headers = {}) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(std::chrono::seconds(2));
  client.set_read_timeout(std::chrono::seconds(5));
  return client.Get(path, headers);
}

// Waits (bounded) until GET `path` of the port answers `status`; true when it did.
inline bool awaitStatus(int port, const std::string& path, int status,
                        std::chrono::milliseconds bound = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    httplib::Result r = getFrom(port, path);
    if (r && r->status == status) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// One `serve` process of an installation folder, stopped when the object goes.
class ServeProcess {
 public:
  ServeProcess(std::string folder, std::vector<std::string> options, std::string log)
      : folder_(std::move(folder)),
        options_(std::move(options)),
        log_(std::move(log)),
        port_(freeLocalPort()) {}
  ~ServeProcess() { stop(); }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  // Starts it and waits until its /healthz answers 200; true when it does.
  bool start(const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> argv = prefix;
    for (const std::string& word : {std::string(ORVO_PROGRAM), std::string("serve"), folder_,
                                    std::string("--listen"), "127.0.0.1:" + std::to_string(port_),
                                    std::string("--trusted-proxy"), std::string("127.0.0.1")}) {
      argv.push_back(word);
    }
    argv.insert(argv.end(), options_.begin(), options_.end());
    pid_ = spawnProgram(argv, log_);
    return pid_ > 0 && awaitStatus(port_, "/healthz", 200);
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitForExit(pid_);
    pid_ = -1;
  }
  void stop() {
    if (pid_ > 0) stopProgram(pid_, std::chrono::seconds(5));
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  std::string folder_;
  std::vector<std::string> options_;
  std::string log_;
  int port_;
  pid_t pid_ = -1;
};

// The nginx block of docs/fleet.md with its hosts on `hostPorts` and nginx on `port`.
inline std::string documentedNginxBlock(const std::vector<int>& hostPorts, int port) {
  const std::string doc = readFile(std::string(ORVO_SOURCE_DIR) + "/docs/fleet.md");
  const size_t start = doc.find("```nginx\n");
  if (start == std::string::npos) return "";
  const size_t end = doc.find("```", start + 9);
  std::string block = doc.substr(start + 9, end - start - 9);
  for (size_t i = 0; i < hostPorts.size(); ++i) {
    block = std::regex_replace(block, std::regex("127\\.0\\.0\\.1:808" + std::to_string(i + 1)),
                               "127.0.0.1:" + std::to_string(hostPorts[i]));
  }
  return std::regex_replace(block, std::regex("listen 80;"),
                            "listen 127.0.0.1:" + std::to_string(port) + ";");
}

// Debian's nginx run in the foreground with the documented block, stopped when the object goes.
class NginxProcess {
 public:
  // Nothing runs when nginx is not installed (`whyNot` says so).
  NginxProcess(const std::vector<int>& hostPorts, int workers = 1) : port_(freeLocalPort()) {
    if (!std::filesystem::exists(kNginx)) {
      whyNot_ = "nginx is not installed (Debian package nginx-light)";
      return;
    }
    const std::string block = documentedNginxBlock(hostPorts, port_);
    if (block.empty()) {
      whyNot_ = "docs/fleet.md holds no nginx block";
      return;
    }
    std::string conf = ::geteuid() == 0 ? "user root;\n" : "";
    conf += "daemon off;\nworker_processes " + std::to_string(workers) + ";\npid " +
            dir_.file("nginx.pid") + ";\nerror_log " + dir_.file("error.log") +
            " warn;\nevents { worker_connections 4096; }\nhttp {\n  access_log off;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      conf += "  " + std::string(temp) + "_temp_path " + dir_.path() + ";\n";
    }
    conf += block + "}\n";
    dir_.write("nginx.conf", conf);
    pid_ = spawnProgram({kNginx, "-p", dir_.path(), "-c", dir_.file("nginx.conf")},
                        dir_.file("nginx.log"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!getFrom(port_, "/bg1.gif") && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!getFrom(port_, "/bg1.gif"))
      whyNot_ = "nginx did not start: " + readFile(dir_.file("error.log"));
  }
  ~NginxProcess() {
    if (pid_ > 0) stopProgram(pid_, std::chrono::seconds(5));
  }
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  const std::string& whyNot() const { return whyNot_; }
  int port() const { return port_; }

 private:
  TempDir dir_;
  int port_;
  pid_t pid_ = -1;
  std::string whyNot_;
};

}  // namespace orvo::testing
