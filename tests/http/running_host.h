// A real HTTP page host on 127.0.0.1 with a free port, serving until the test ends, and the
// log lines it wrote.
#pragma once

#include <httplib.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_host.h"

namespace orvo::testing {

class RunningHost {
 public:
  RunningHost(const Registry& registry, std::vector<Route> routes, HttpHostOptions options = {})
      : host_(registry, std::move(routes), withTestDefaults(std::move(options))) {
    if (std::string problem = host_.bind(); !problem.empty()) throw std::runtime_error(problem);
    server_ = std::thread([this] { host_.serve(); });
  }
  ~RunningHost() { stop(); }
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  // Stops the host and waits until it has finished serving.
  void stop() {
    host_.stop();
    if (server_.joinable()) server_.join();
  }

  HttpHost& host() { return host_; }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", host_.port());
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    client.set_write_timeout(10);
    client.set_url_encode(false);  // targets go out exactly as the test writes them
    return client;
  }

  std::vector<std::string> log() const {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  // True when a log line holds every one of `parts`.
  bool logged(const std::vector<std::string>& parts) const {
    for (const std::string& line : log()) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      if (all) return true;
    }
    return false;
  }

 private:
  HttpHostOptions withTestDefaults(HttpHostOptions options) {
    options.listen = "127.0.0.1:0";
    options.log = [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    };
    return options;
  }

  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
  HttpHost host_;
  std::thread server_;
};

// The session id the response's Set-Cookie gives, "" when it sets none.
inline std::string sessionIdOf(const httplib::Result& result) {
  std::string cookie = result->get_header_value("Set-Cookie");
  std::string prefix = "ORVOSESSID=";
  if (!cookie.starts_with(prefix)) return "";
  return cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
}

}  // namespace orvo::testing
