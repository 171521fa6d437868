// orvo-graph serve DIR [--listen HOST:PORT] [--threads N] [--charset gbk|utf-8]
// [--session-timeout MINUTES] [--web-root PATH]: argument checks, the signal thread and the
// HTTP host over the installation.
#include "app/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>

#include "app/options.h"
#include "app/routes.h"
#include "component/graph.h"
#include "platform/http/http_host.h"
#include "platform/http/listen_address.h"
#include "platform/http/static_files.h"

namespace fs = std::filesystem;

namespace orvo {

namespace {

const CommandSpec& serveSpec() {
  static const CommandSpec spec{
      "serve",
      {{"DIR", "the installation folder"}},
      {{"--listen", "HOST:PORT",
        "address to listen on (default 127.0.0.1:8080;\nport 0 takes any free port)"},
       {"--threads", "N", "worker threads, 1 to 1024 (default 8)"},
       {"--charset", "gbk|utf-8", "charset of pages, query strings and forms (default gbk)"},
       {"--session-timeout", "MINUTES",
        "a visitor's session ends after this idle time (default 20)"},
       {"--web-root", "PATH", "also serve the static files under PATH (never any file of DIR)"}},
      "Serves the installation DIR (made by 'orvo-graph init') over HTTP: /index.asp (the\n"
      "console), /tu_dll.asp (one chart) and /field_dll.asp (the query workbench). Stops on\n"
      "Ctrl-C (SIGINT) or SIGTERM after the running requests have finished.\n"};
  return spec;
}

struct ServeArgs {
  std::string folder;
  HttpHostOptions host;
};

std::optional<int> parseNumber(const std::string& text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Reads the parsed options into `host`; "" when they are fine, else what is wrong.
std::string readHostOptions(const ParsedArgs& parsed, HttpHostOptions& host) {
  if (const std::string* value = parsed.value("--listen")) {
    if (!parseListenAddress(*value)) return "--listen needs HOST:PORT, not '" + *value + "'";
    host.listen = *value;
  }
  if (const std::string* value = parsed.value("--threads")) {
    std::optional<int> n = parseNumber(*value, 1, 1024);
    if (!n) return "--threads needs a number from 1 to 1024, not '" + *value + "'";
    host.threads = *n;
  }
  if (std::string problem = readCharsetOption(parsed, host.charset); !problem.empty()) {
    return problem;
  }
  if (const std::string* value = parsed.value("--session-timeout")) {
    std::optional<int> minutes = parseNumber(*value, 1, 7 * 24 * 60);
    if (!minutes) {
      return "--session-timeout needs whole minutes from 1 to 10080, not '" + *value + "'";
    }
    host.sessionTimeout = std::chrono::minutes(*minutes);
  }
  if (const std::string* value = parsed.value("--web-root")) host.webRoot = *value;
  return "";
}

// The folders made absolute and checked; "" when they are fine, else what is wrong.
std::string checkFolders(ServeArgs& args) {
  std::error_code ec;
  if (!fs::is_directory(args.folder, ec)) {
    return "the installation folder " + args.folder + " does not exist";
  }
  fs::path folder = fs::canonical(args.folder, ec);
  if (ec || !fs::is_regular_file(folder / "orvo.mdb", ec)) {
    return args.folder + " holds no chart store orvo.mdb (create one with 'orvo-graph init')";
  }
  args.folder = folder.string();
  args.host.installationFolder = args.folder;
  if (args.host.webRoot.empty()) return "";
  fs::path webRoot = fs::canonical(args.host.webRoot, ec);
  if (ec || !fs::is_directory(webRoot, ec)) {
    return "the web root " + args.host.webRoot + " is not a folder";
  }
  if (isWithin(webRoot, folder)) {
    return "the web root " + args.host.webRoot + " lies inside the installation folder";
  }
  args.host.webRoot = webRoot.string();
  return "";
}

// Reads the parsed words after "serve"; "" when they are fine, else what is wrong.
std::string readServeArgs(const ParsedArgs& parsed, ServeArgs& args) {
  args.folder = parsed.positionals[0];
  if (std::string problem = readHostOptions(parsed, args.host); !problem.empty()) return problem;
  return checkFolders(args);
}

// While it lives, SIGINT and SIGTERM are blocked in the calling thread (and so in the
// threads it starts) and taken by a thread of its own, which stops the host.
class SignalStopper {
 public:
  explicit SignalStopper(HttpHost& host) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    waiter_ = std::thread([this, &host] {
      int signal = 0;
      sigwait(&signals_, &signal);
      host.stop();
    });
  }
  ~SignalStopper() {
    // When the host ended for another reason, wake the waiter with a signal of its own (the
    // waiter takes SIGTERM with sigwait; it is blocked in every thread, so nothing ends).
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalStopper(const SignalStopper&) = delete;
  SignalStopper& operator=(const SignalStopper&) = delete;

 private:
  sigset_t signals_;
  sigset_t previous_;
  std::thread waiter_;
};

}  // namespace

int serveCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed = parseArgs(serveSpec(), words);
  if (auto answered = answerHelpOrProblem(serveSpec(), parsed, out, err)) return *answered;
  ServeArgs args;
  if (std::string problem = readServeArgs(parsed, args); !problem.empty()) {
    return badArguments(serveSpec(), problem, err);
  }

  Registry registry;
  registerSiteObjects(registry, args.folder);
  args.host.startPage = kStartPage;
  args.host.builtInFiles = builtInFiles(args.folder);
  HttpHost host(registry, hostRoutes(), args.host);
  SignalStopper stopper(host);
  if (std::string problem = host.bind(); !problem.empty()) {
    err << "orvo-graph serve: " << problem << "\n";
    return 1;
  }
  out << "Serving " << args.folder << " on http://" << host.address() << kStartPage
      << " (Ctrl-C stops)" << std::endl;
  host.serve();
  out << "Stopped." << std::endl;
  return 0;
}

}  // namespace orvo
