// orvo-graph serve DIR [options]: argument checks, the installation's host settings, the
// signal thread and the HTTP host over the installation.
#include "app/serve_command.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/installation.h"
#include "app/options.h"
#include "app/routes.h"
#include "component/cache_settings.h"
#include "component/graph.h"
#include "component/ini_reader.h"
#include "component/settings.h"
#include "component/settings_file.h"
#include "console/login_verifier.h"
#include "platform/http/http_host.h"
#include "platform/http/listen_address.h"
#include "platform/http/log_output.h"
#include "platform/http/static_files.h"
#include "platform/page_bounds.h"
#include "platform/sqlite/sqlite_engine.h"
#include "platform/statement_timeout.h"
#include "store/chart_store.h"
#include "store/store_health.h"
#include "store/store_version.h"

namespace fs = std::filesystem;

namespace orvo {

namespace {

const CommandSpec& serveSpec() {
  static const CommandSpec spec{
      "serve",
      {{"DIR", "the installation folder"}},
      {{"--listen", "HOST:PORT",
        "address to listen on (default 127.0.0.1:8080;\nport 0 takes any free port)"},
       {"--threads", "N", "worker threads running pages, 1 to 1024 (default 8)"},
       {"--io-threads", "N", "threads reading and writing connections, 1 to 64 (default 2)"},
       {"--max-connections", "N",
        "open connections, 1 to 100000 (default 1024); a new one\ncloses the longest-idle "
        "kept-alive one, or waits in the\nlisten backlog while none is idle"},
       {"--per-client", "N",
        "open connections of one client address, 1 to 100000\n(default 256); a new one closes "
        "the address's longest-idle\nkept-alive one, or is closed while none is idle; the\n"
        "--trusted-proxy has no such cap"},
       {"--max-sessions", "N",
        "sessions kept, 1 to 10000000 (default 100000); beyond it\nthe least recently used "
        "goes"},
       {"--head-timeout", "SECONDS", "time to send a request's head, 1 to 3600 (default 10)"},
       {"--body-timeout", "SECONDS", "time to send a request's body, 1 to 3600 (default 30)"},
       {"--idle-timeout", "SECONDS",
        "how long a kept-alive connection waits for its next\nrequest, 1 to 3600 (default 15)"},
       {"--charset", "gbk|utf-8", "charset of pages, query strings and forms (default gbk)"},
       {"--session-timeout", "MINUTES",
        "a visitor's session ends after this idle time (default 20)"},
       {"--web-root", "PATH", "also serve the static files under PATH (never any file of DIR)"},
       {"--trusted-proxy", "ADDR",
        "the address of a proxy in front of the server: its requests\ncount as from the last "
        "address of X-Forwarded-For, and\nX-Forwarded-Proto https makes the cookie Secure"},
       {"--metrics-from", "ADDRS",
        "addresses, separated by commas, that may read /metrics\nbesides loopback ones (a "
        "trusted proxy's request counts\nas from the client it forwarded for)"},
       {"--no-metrics", "", "answer /metrics like any other path (404)"},
       {"--log-file", "PATH",
        "append the access and error lines to PATH instead of\nstandard error; SIGHUP opens it "
        "again (for logrotate)"}},
      "Serves the installation DIR (made by 'orvo-graph init') over HTTP: /index.asp (the\n"
      "console), /tu_dll.asp (one chart) and /field_dll.asp (the query workbench), and its\n"
      "figures at /metrics in Prometheus text format. Stops on Ctrl-C (SIGINT) or SIGTERM\n"
      "after the running requests have finished. One access line per request and the errors\n"
      "go to standard error; under systemd (its journal on standard error) with the priority\n"
      "prefixes <6> (access), <4> (a setting taken as its default) and <3> (errors).\n",
      "Read from DIR/system.ini at start, section 配置信息: query_seconds (a statement running\n"
      "longer is interrupted; default 30, 0 for no limit), max_rows (a statement returning\n"
      "more rows fails; default 100000, 0 for no limit), page_mb (a page that would hold more,\n"
      "its text and what it read and drew, ends with an error; default 64, 0 for no limit),\n"
      "page_seconds (a page running longer, its drawing included, ends with an error; default\n"
      "60, 0 for no limit), cache_seconds (chart pages and images are kept this long and served\n"
      "again; default 0, none kept) and cache_mb (what the kept answers take at most; default\n"
      "64). SIGHUP reads query_seconds, max_rows, cache_seconds and cache_mb again and opens\n"
      "the --log-file again. The key store names the chart store on a database server (an\n"
      "ODBC connection string, set by 'orvo-graph init --store' or 'copy-store'); empty or\n"
      "absent, the store is DIR/orvo.mdb. /healthz answers 200 \"ok\" while the store answers,\n"
      "503 with the reason when it does not.\n"};
  return spec;
}

struct ServeArgs {
  std::string folder;
  HttpHostOptions host;
  std::string logFile;  // "" for standard error
};

std::optional<int> parseNumber(const std::string& text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// A whole-number option: its name, its range, and where its value goes.
struct NumberOption {
  std::string_view name;
  std::string_view unit;  // for the message: "a number", "whole minutes"
  int low, high;
  std::function<void(HttpHostOptions&, int)> apply;
};

const std::vector<NumberOption>& numberOptions() {
  using std::chrono::seconds;
  static const std::vector<NumberOption> options = {
      {"--threads", "a number", 1, 1024, [](HttpHostOptions& h, int n) { h.threads = n; }},
      {"--io-threads", "a number", 1, 64, [](HttpHostOptions& h, int n) { h.ioThreads = n; }},
      {"--max-connections", "a number", 1, 100000,
       [](HttpHostOptions& h, int n) { h.maxConnections = static_cast<size_t>(n); }},
      {"--per-client", "a number", 1, 100000,
       [](HttpHostOptions& h, int n) { h.perClientConnections = static_cast<size_t>(n); }},
      {"--max-sessions", "a number", 1, 10000000,
       [](HttpHostOptions& h, int n) { h.maxSessions = static_cast<size_t>(n); }},
      {"--session-timeout", "whole minutes", 1, 7 * 24 * 60,
       [](HttpHostOptions& h, int n) { h.sessionTimeout = std::chrono::minutes(n); }},
      {"--head-timeout", "whole seconds", 1, 3600,
       [](HttpHostOptions& h, int n) { h.headTimeout = seconds(n); }},
      {"--body-timeout", "whole seconds", 1, 3600,
       [](HttpHostOptions& h, int n) { h.bodyTimeout = seconds(n); }},
      {"--idle-timeout", "whole seconds", 1, 3600,
       [](HttpHostOptions& h, int n) { h.idleTimeout = seconds(n); }},
  };
  return options;
}

// The readers of /metrics besides loopback clients, or /metrics off; "" when they are fine.
std::string readMetricsOptions(const ParsedArgs& parsed, HttpHostOptions& host) {
  host.metrics = !parsed.has("--no-metrics");
  const std::string* value = parsed.value("--metrics-from");
  if (!value) return "";
  for (size_t start = 0; start <= value->size();) {
    size_t comma = std::min(value->find(',', start), value->size());
    std::string address = value->substr(start, comma - start);
    if (address.empty()) return "--metrics-from needs addresses separated by commas";
    host.metricsClients.push_back(address);
    start = comma + 1;
  }
  return "";
}

// Reads the parsed options into `host`; "" when they are fine, else what is wrong.
std::string readHostOptions(const ParsedArgs& parsed, HttpHostOptions& host) {
  if (const std::string* value = parsed.value("--listen")) {
    if (!parseListenAddress(*value)) return "--listen needs HOST:PORT, not '" + *value + "'";
    host.listen = *value;
  }
  for (const NumberOption& option : numberOptions()) {
    const std::string* value = parsed.value(option.name);
    if (!value) continue;
    std::optional<int> n = parseNumber(*value, option.low, option.high);
    if (!n) {
      return std::string(option.name) + " needs " + std::string(option.unit) + " from " +
             std::to_string(option.low) + " to " + std::to_string(option.high) + ", not '" +
             *value + "'";
    }
    option.apply(host, *n);
  }
  if (std::string problem = readCharsetOption(parsed, host.charset); !problem.empty()) {
    return problem;
  }
  if (const std::string* value = parsed.value("--web-root")) host.webRoot = *value;
  if (const std::string* value = parsed.value("--trusted-proxy")) {
    if (value->empty()) return "--trusted-proxy needs an address";
    host.trustedProxies = {*value};
  }
  return readMetricsOptions(parsed, host);
}

// A whole number from the settings file, `fallback` when the key is missing or empty; a
// value that is not a number from 0 to `high` is reported on `err` and gives `fallback`.
int settingNumber(const std::string& folder, std::string_view key, int fallback, int high,
                  std::ostream& err) {
  std::string text = GetIniValue(kSettingsSection, key, settingsPath(folder));
  if (text.empty()) return fallback;
  std::optional<int> n = parseNumber(text, 0, high);
  if (n) return *n;
  err << "orvo-graph serve: " << key << " in system.ini needs a whole number from 0 to " << high
      << ", not '" << text << "'; using " << fallback << "\n";
  return fallback;
}

// The host settings of the installation: the statement time limit and the page size limit.
// The answer cache of chart pages and images: its lifetime and size from the settings; its
// answers go stale whenever the chart store is written or replaced, and the logged-in
// administrator (who sees the usage caption) is never served from it.
void readCacheOptions(const std::string& folder, HttpHostOptions& host) {
  CacheSettings cache = readCacheSettings(settingsPath(folder));
  host.cacheLifetime = std::chrono::seconds(cache.seconds);
  host.cacheBytes = static_cast<size_t>(cache.megabytes) << 20;
  // Asked on every cached request: one stat and one formatting into a short text; for a store
  // on a server, one stat of the settings and the store version as last read.
  host.cacheGeneration = [folder, store = folder + "/orvo.mdb"] {
    if (std::string server = currentPageSettings(settingsPath(folder))->store; !server.empty()) {
      return serverStoreGeneration(server);
    }
    struct stat st {};
    if (::stat(store.c_str(), &st) != 0) return std::string("missing");
    char text[96];
    int n = std::snprintf(text, sizeof text, "%llu:%lld:%lld.%ld",
                          static_cast<unsigned long long>(st.st_ino),
                          static_cast<long long>(st.st_size),
                          static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    return std::string(text, static_cast<size_t>(std::max(n, 0)));
  };
  host.cacheBypass = [](const Session& session) { return isLoggedIn(session); };
}

// GET /healthz: whether the installation's store answers now.
void setHealthCheck(const std::string& folder, HttpHostOptions& host) {
  host.health = [folder] { return checkStore(installationStoreConnection(folder)); };
}

// What SQLite itself may take in the whole process: room for every worker's page and two more
// (one page's statement may briefly hold a few of its longest values), and for the page caches
// of the idle handles kept for reuse. None when pages have no byte limit.
size_t sqliteHeapLimit(size_t pageBytes, int workers) {
  constexpr size_t kIdleHandleRoom = size_t{128} << 20;
  if (pageBytes == 0) return 0;
  return pageBytes * static_cast<size_t>(workers + 2) + kIdleHandleRoom;
}

// The statement limits of the whole process: query_seconds and max_rows.
void readStatementLimits(const std::string& folder, std::ostream& err) {
  int seconds = settingNumber(folder, "query_seconds",
                              static_cast<int>(kDefaultStatementTimeout.count()), 86400, err);
  setStatementTimeout(std::chrono::seconds(seconds));
  int rows =
      settingNumber(folder, "max_rows", static_cast<int>(kDefaultStatementRows), 1000000000, err);
  setStatementRowLimit(static_cast<size_t>(rows));
}

void readInstallationSettings(const std::string& folder, HttpHostOptions& host, std::ostream& err) {
  readStatementLimits(folder, err);
  int megabytes = settingNumber(folder, "page_mb", 64, 4096, err);
  host.pageLimit = static_cast<size_t>(megabytes) << 20;
  int pageSeconds =
      settingNumber(folder, "page_seconds", static_cast<int>(kDefaultPageTime.count()), 86400, err);
  host.pageTimeout = std::chrono::seconds(pageSeconds);
  setSqliteHeapLimit(sqliteHeapLimit(host.pageLimit, host.threads));
  readCacheOptions(folder, host);
  setHealthCheck(folder, host);
}

}  // namespace

size_t raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<size_t>(limit.rlim_cur);
}

size_t connectionsWithin(size_t openFiles, size_t connections) {
  // Descriptors the host needs beside its connections: the listening socket, event loops,
  // the chart store and data sources, static files, the log.
  constexpr size_t kReserved = 64;
  size_t room = openFiles > 2 * kReserved ? openFiles - kReserved : openFiles / 2;
  return std::clamp<size_t>(room, 1, connections);
}

namespace {

// The folders made absolute and checked; "" when they are fine, else what is wrong.
std::string checkFolders(ServeArgs& args) {
  std::error_code ec;
  if (!fs::is_directory(args.folder, ec)) {
    return "the installation folder " + args.folder + " does not exist";
  }
  fs::path folder = fs::canonical(args.folder, ec);
  if (ec || (!fs::is_regular_file(folder / "orvo.mdb", ec) && !hasServerStore(folder.string()))) {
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
  if (const std::string* value = parsed.value("--log-file")) {
    if (value->empty()) return "--log-file needs a path";
    // Absolute, so that opening it again finds the same path whatever the working folder.
    args.logFile = fs::absolute(*value).string();
  }
  if (std::string problem = readHostOptions(parsed, args.host); !problem.empty()) return problem;
  return checkFolders(args);
}

// While it lives, SIGINT, SIGTERM and SIGHUP are blocked in the calling thread (and so in the
// threads it starts) and taken by a thread of its own: SIGHUP calls `reload` on that thread,
// either of the others stops the host.
class SignalStopper {
 public:
  SignalStopper(HttpHost& host, std::function<void()> reload) : reload_(std::move(reload)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    waiter_ = std::thread([this, &host] {
      int signal = 0;
      while (sigwait(&signals_, &signal) == 0 && signal == SIGHUP) reload_();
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
  std::function<void()> reload_;
  sigset_t signals_;
  sigset_t previous_;
  std::thread waiter_;
};

// What SIGHUP does: the settings that are read at start and can change while serving (the
// statement limits and the answer cache) read again, and the log file opened again.
void reloadSettings(const std::string& folder, HttpHost& host, LogOutput& log) {
  // The operator asks for the file as it is now, not as the last look at it found it.
  forgetSettingsLook(settingsPath(folder));
  std::stringstream problems;
  readStatementLimits(folder, problems);
  CacheSettings cache = readCacheSettings(settingsPath(folder));
  const size_t cacheBytes = static_cast<size_t>(cache.megabytes) << 20;
  host.setCacheLimits(std::chrono::seconds(cache.seconds), cacheBytes);
  std::string reopened = log.reopen();
  if (!reopened.empty()) log.write(LogPriority::kError, reopened);
  for (std::string line; std::getline(problems, line);) log.write(LogPriority::kWarning, line);
  log.write(LogPriority::kInfo,
            "SIGHUP: settings read again: query_seconds " +
                std::to_string(statementTimeout().count() / 1000) + ", max_rows " +
                std::to_string(statementRowLimit()) + ", cache_seconds " +
                std::to_string(cache.seconds) + ", cache_mb " + std::to_string(cache.megabytes) +
                (reopened.empty() && log.toFile() ? "; log file opened again" : ""));
}

// What a line of `serve` itself on standard error starts with: its priority in the journal.
std::string journalPrefix(const LogOutput& log, LogPriority priority) {
  if (!log.journal()) return "";
  return "<" + std::to_string(static_cast<int>(priority)) + ">";
}

// The log of the host: a file when one is given, else standard error, with the journal's
// priority prefixes when standard error is the journal. "" when it is ready, else why not.
std::string openLog(const std::string& file, LogOutput& log, HttpHostOptions& host) {
  if (!file.empty()) {
    if (std::string problem = log.openFile(file); !problem.empty()) return problem;
  }
  host.log = [&log](std::string_view line) { log.write(LogPriority::kError, line); };
  host.accessLog = [&log](std::string_view line) { log.write(LogPriority::kInfo, line); };
  return "";
}

}  // namespace

std::vector<std::string> bindingSessionKeys() {
  return {std::string(kPasswordKey), std::string(kForbidKey)};
}

int serveCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed = parseArgs(serveSpec(), words);
  if (auto answered = answerHelpOrProblem(serveSpec(), parsed, out, err)) return *answered;
  ServeArgs args;
  if (std::string problem = readServeArgs(parsed, args); !problem.empty()) {
    return badArguments(serveSpec(), problem, err);
  }

  LogOutput log(args.logFile.empty() && stderrIsJournal(std::getenv("JOURNAL_STREAM")));
  std::stringstream settingsProblems;
  readInstallationSettings(args.folder, args.host, settingsProblems);
  for (std::string line; std::getline(settingsProblems, line);) {
    err << journalPrefix(log, LogPriority::kWarning) << line << "\n";
  }
  setHeapThresholdsForPages();
  const size_t openFiles = raiseOpenFileLimit();
  if (openFiles > 0) {
    args.host.maxConnections = connectionsWithin(openFiles, args.host.maxConnections);
  }
  if (std::string problem = openLog(args.logFile, log, args.host); !problem.empty()) {
    err << "orvo-graph serve: " << problem << "\n";
    return 1;
  }
  Registry registry;
  registerSiteObjects(registry, args.folder);
  args.host.bindingSessionKeys = bindingSessionKeys();
  args.host.startPage = kStartPage;
  args.host.builtInFiles = builtInFiles(args.folder);
  LoginVerifier::fitTo(args.host.threads);  // logins never wait on more than half the workers
  HttpHost host(registry, hostRoutes(), args.host);
  SignalStopper stopper(host, [&] { reloadSettings(args.folder, host, log); });
  if (std::string problem = host.bind(); !problem.empty()) {
    err << journalPrefix(log, LogPriority::kError) << "orvo-graph serve: " << problem << "\n";
    return 1;
  }
  out << "Serving " << args.folder << " on http://" << host.address() << kStartPage
      << " (Ctrl-C stops)" << std::endl;
  out << "Open files: "
      << (openFiles == SIZE_MAX ? std::string("no limit") : "up to " + std::to_string(openFiles))
      << "; connections: up to " << args.host.maxConnections << ", "
      << args.host.perClientConnections << " per client address" << std::endl;
  host.serve();
  out << "Stopped." << std::endl;
  return 0;
}

}  // namespace orvo
