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

#include "app/routes.h"
#include "component/graph.h"
#include "platform/http/http_host.h"
#include "platform/http/listen_address.h"
#include "platform/http/static_files.h"

namespace fs = std::filesystem;

namespace orvo {

namespace {

constexpr const char* kServeUsage =
    "usage: orvo-graph serve DIR [--listen HOST:PORT] [--threads N] [--charset gbk|utf-8]\n"
    "                            [--session-timeout MINUTES] [--web-root PATH]\n"
    "\n"
    "Serves the installation DIR (made by 'orvo-graph init') over HTTP: /index.asp (the\n"
    "console), /tu_dll.asp (one chart) and /field_dll.asp (the query workbench). Stops on\n"
    "Ctrl-C (SIGINT) or SIGTERM after the running requests have finished.\n"
    "\n"
    "  --listen HOST:PORT         address to listen on (default 127.0.0.1:8080; port 0 takes\n"
    "                             any free port)\n"
    "  --threads N                worker threads, 1 to 1024 (default 8)\n"
    "  --charset gbk|utf-8        charset of pages, query strings and forms (default gbk)\n"
    "  --session-timeout MINUTES  a visitor's session ends after this idle time (default 20)\n"
    "  --web-root PATH            also serve the static files under PATH (never any file of\n"
    "                             DIR)\n";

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

// Applies one option with its value; "" when it was fine, else what is wrong.
std::string applyOption(const std::string& option, const std::string& value, ServeArgs& args) {
  HttpHostOptions& host = args.host;
  if (option == "--listen") {
    if (!parseListenAddress(value)) return "--listen needs HOST:PORT, not '" + value + "'";
    host.listen = value;
  } else if (option == "--threads") {
    std::optional<int> n = parseNumber(value, 1, 1024);
    if (!n) return "--threads needs a number from 1 to 1024, not '" + value + "'";
    host.threads = *n;
  } else if (option == "--charset") {
    std::optional<PageCharset> charset = parseCharset(value);
    if (!charset) return "--charset needs gbk or utf-8, not '" + value + "'";
    host.charset = *charset;
  } else if (option == "--session-timeout") {
    std::optional<int> minutes = parseNumber(value, 1, 7 * 24 * 60);
    if (!minutes)
      return "--session-timeout needs whole minutes from 1 to 10080, not '" + value + "'";
    host.sessionTimeout = std::chrono::minutes(*minutes);
  } else if (option == "--web-root") {
    host.webRoot = value;
  } else {
    return "unknown option '" + option + "'";
  }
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

// Parses the words after "serve"; "" when they are fine, else what is wrong.
std::string parseServeArgs(const std::vector<std::string>& words, ServeArgs& args) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.starts_with("--")) {
      if (i + 1 >= words.size()) return word + " needs a value";
      if (std::string problem = applyOption(word, words[++i], args); !problem.empty()) {
        return problem;
      }
    } else if (args.folder.empty()) {
      args.folder = word;
    } else {
      return "unexpected argument '" + word + "'";
    }
  }
  if (args.folder.empty()) return "the installation folder DIR is missing";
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
    // When the host ended for another reason, wake the waiter with a signal of its own.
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
  for (const std::string& word : words) {
    if (word == "--help" || word == "-h") {
      out << kServeUsage;
      return 0;
    }
  }
  ServeArgs args;
  if (std::string problem = parseServeArgs(words, args); !problem.empty()) {
    err << "orvo-graph serve: " << problem << "\n" << kServeUsage;
    return 2;
  }

  Registry registry;
  registerGraph(registry, args.folder);
  args.host.startPage = kStartPage;
  args.host.builtInFiles = builtInFiles();
  HttpHost host(registry, hostRoutes(), args.host);
  SignalStopper stopper(host);
  if (std::string problem = host.bind(); !problem.empty()) {
    err << "orvo-graph serve: " << problem << "\n";
    return 1;
  }
  out << "Serving " << args.folder << " on http://" << host.address() << kStartPage
      << " (Ctrl-C stops)"
      << std::endl;
  host.serve();
  out << "Stopped." << std::endl;
  return 0;
}

}  // namespace orvo
