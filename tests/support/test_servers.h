// Throwaway database servers for tests and benchmarks: a PostgreSQL cluster made with initdb
// and run by pg_ctl, and a MariaDB server made with mariadb-install-db and run as a child,
// each in its own temporary folder on a free 127.0.0.1 port, with a login that needs a
// password, and removed with its folder when the object goes.
//
// start() gives nothing, with the reason in `whyNot`, when the server's programs or its ODBC
// driver are not installed (scripts/install-deps installs them) or it did not come up; tests
// then skip with that reason. Fixture data is written with the server's own client (psql,
// mariadb) over the server's local socket, not through the layer under test.
#pragma once

#include <glob.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace orvo::testing {

inline constexpr char kServerUser[] = "orvo";
inline constexpr char kServerPassword[] = "chart-Pw'7";  // a quote, as real passwords have
inline constexpr char kServerDatabase[] = "charts";

// The last path that `pattern` matches ("" for none): of versioned folders, the newest.
inline std::string lastMatch(const std::string& pattern) {
  glob_t found{};
  std::string last;
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    last = found.gl_pathv[found.gl_pathc - 1];
  }
  globfree(&found);
  return last;
}

// A SQL text in single quotes, a quote inside doubled.
inline std::string sqlLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// What the tests need of a running server.
class DatabaseServer {
 public:
  virtual ~DatabaseServer() = default;
  virtual std::string name() const = 0;
  int port() const { return port_; }
  // An ODBC connection string for `database` as user orvo with `password`: the server's
  // driver on 127.0.0.1 and its port, with the driver's own options at the end.
  std::string connectionString(const std::string& database, const std::string& password) const {
    return "Driver=" + driver_ + ";Server=127.0.0.1;Port=" + std::to_string(port_) +
           ";Database=" + database + ";UID=" + kServerUser + ";PWD={" + password + "};" +
           driverOptions();
  }
  std::string connectionString() const {
    return connectionString(kServerDatabase, kServerPassword);
  }
  // Runs a script with the server's own client as its administrator on the database
  // "charts"; the output (one row a line, fields tab- or "|"-separated), or "... failed: ...".
  std::string sql(const std::string& script) const { return sqlOn(script, kServerDatabase); }
  // The same on another database of the server.
  std::string sqlOnDatabase(const std::string& script, const std::string& database) const {
    return sqlOn(script, database);
  }

 protected:
  // Starts `server` step by step: its parts found, its data made, the server run; nothing,
  // with the first step's reason in `whyNot`, when a step fails.
  template <class Server>
  static std::unique_ptr<Server> startSteps(std::unique_ptr<Server> server, std::string& whyNot) {
    whyNot = server->missingParts();
    if (whyNot.empty()) whyNot = server->initialize();
    if (whyNot.empty()) whyNot = server->run();
    if (!whyNot.empty()) return nullptr;
    return server;
  }

  virtual std::string driverOptions() const = 0;
  virtual std::string sqlOn(const std::string& script, const std::string& database) const = 0;

  std::string driver_;
  int port_ = 0;
};

class PostgresServer : public DatabaseServer {
 public:
  // `settings` are server settings ("name=value") beyond the test defaults.
  static std::unique_ptr<PostgresServer> start(std::string& whyNot,
                                               std::vector<std::string> settings = {}) {
    std::unique_ptr<PostgresServer> server(new PostgresServer());
    server->settings_ = std::move(settings);
    return startSteps(std::move(server), whyNot);
  }
  ~PostgresServer() override {
    if (started_) runProgram(pgCtl({"stop", "-m", "fast"}), dir_.file("stop.log"));
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  std::string name() const override { return "PostgreSQL"; }

  // Stops the server (its clients see it gone) and starts it again on the same port and data;
  // "" when done, else why not.
  std::string stopServer() {
    ProgramRun stop = runProgram(pgCtl({"stop", "-m", "fast", "-w"}), dir_.file("stop.log"));
    if (!stop.ok()) return "pg_ctl stop failed: " + stop.output;
    started_ = false;
    return "";
  }
  std::string startServer() {
    std::string options =
        "-p " + std::to_string(port_) +
        " -c listen_addresses=127.0.0.1 -c unix_socket_directories=" + dir_.path() +
        " -c fsync=off -c full_page_writes=off";
    for (const std::string& setting : settings_) options += " -c " + setting;
    ProgramRun start =
        runProgram(pgCtl({"start", "-w", "-t", "30", "-l", dir_.file("server.log"), "-o", options}),
                   dir_.file("start.log"));
    if (!start.ok()) return "pg_ctl start failed: " + start.output;
    started_ = true;
    return "";
  }

 private:
  friend class DatabaseServer;
  PostgresServer() = default;

  // The psqlODBC driver, booleans as booleans.
  std::string driverOptions() const override { return "BoolsAsChar=0"; }

  // psql on the server's socket.
  std::string sqlOn(const std::string& script, const std::string& database) const override {
    ProgramRun run = runProgram(
        asAccount(account_, {bin_ + "/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
                             dir_.path(), "-p", std::to_string(port_), "-U", kServerUser, "-d",
                             database, "-c", script}),
        dir_.file("psql.log"));
    return run.ok() ? run.output : "psql failed: " + run.output;
  }

  std::string missingParts() {
    bin_ = lastMatch("/usr/lib/postgresql/*/bin");
    driver_ = lastMatch("/usr/lib/*/odbc/psqlodbcw.so");
    if (bin_.empty()) return "PostgreSQL is not installed (Debian package postgresql)";
    if (driver_.empty()) return "psqlODBC is not installed (Debian package odbc-postgresql)";
    port_ = freeLocalPort();
    return port_ == 0 ? "no free port on 127.0.0.1" : "";
  }

  std::vector<std::string> pgCtl(std::vector<std::string> args) const {
    args.insert(args.begin(), {bin_ + "/pg_ctl", "-D", dir_.file("data")});
    return asAccount(account_, std::move(args));
  }

  std::string initialize() {
    dir_.write("password", kServerPassword);
    if (!giveTo(account_, dir_.path())) return "cannot give the server folder to " + account_;
    ProgramRun init =
        runProgram(asAccount(account_, {bin_ + "/initdb", "-D", dir_.file("data"), "-U",
                                        kServerUser, "--pwfile=" + dir_.file("password"),
                                        "--auth-local=trust", "--auth-host=scram-sha-256", "-E",
                                        "UTF8", "--locale=C.UTF-8", "--no-sync"}),
                   dir_.file("initdb.log"));
    return init.ok() ? "" : "initdb failed: " + init.output;
  }

  std::string run() {
    if (std::string problem = startServer(); !problem.empty()) return problem;
    std::string made = sqlOn("create database " + std::string(kServerDatabase), "postgres");
    return made.starts_with("psql failed") ? made : "";
  }

  TempDir dir_;
  std::string account_ = serverAccount();
  std::string bin_;
  std::vector<std::string> settings_;
  bool started_ = false;
};

class MariadbServer : public DatabaseServer {
 public:
  static std::unique_ptr<MariadbServer> start(std::string& whyNot) {
    return startSteps(std::unique_ptr<MariadbServer>(new MariadbServer()), whyNot);
  }
  ~MariadbServer() override { stopProgram(pid_, std::chrono::seconds(10)); }
  MariadbServer(const MariadbServer&) = delete;
  MariadbServer& operator=(const MariadbServer&) = delete;

  std::string name() const override { return "MariaDB"; }

 private:
  friend class DatabaseServer;
  MariadbServer() = default;

  // MariaDB Connector/ODBC, text in UTF-8.
  std::string driverOptions() const override { return "CHARSET=utf8mb4"; }

  // The mariadb client as root on the server's socket.
  std::string sqlOn(const std::string& script, const std::string& database) const override {
    ProgramRun run =
        runProgram({"mariadb", "--no-defaults", "-S", dir_.file("socket"), "-u", "root", "-N", "-B",
                    "--default-character-set=utf8mb4", "-D", database, "-e", script},
                   dir_.file("client.log"));
    return run.ok() ? run.output : "mariadb failed: " + run.output;
  }

  std::string missingParts() {
    driver_ = lastMatch("/usr/lib/*/odbc/libmaodbc.so");
    bool installed = std::filesystem::exists("/usr/sbin/mariadbd") &&
                     std::filesystem::exists("/usr/bin/mariadb-install-db") &&
                     std::filesystem::exists("/usr/bin/mariadb");
    if (!installed) return "MariaDB is not installed (Debian package mariadb-server)";
    if (driver_.empty()) return "MariaDB Connector/ODBC is not installed (package odbc-mariadb)";
    port_ = freeLocalPort();
    return port_ == 0 ? "no free port on 127.0.0.1" : "";
  }

  std::vector<std::string> withUser(std::vector<std::string> argv) const {
    if (geteuid() == 0) argv.push_back("--user=root");
    return argv;
  }

  std::string initialize() {
    ProgramRun init = runProgram(
        withUser({"/usr/bin/mariadb-install-db", "--no-defaults", "--datadir=" + dir_.file("data"),
                  "--auth-root-authentication-method=normal", "--skip-test-db"}),
        dir_.file("install.log"));
    return init.ok() ? "" : "mariadb-install-db failed: " + init.output;
  }

  std::string run() {
    pid_ = spawnProgram(
        withUser({"/usr/sbin/mariadbd", "--no-defaults", "--datadir=" + dir_.file("data"),
                  "--socket=" + dir_.file("socket"), "--port=" + std::to_string(port_),
                  "--bind-address=127.0.0.1", "--skip-name-resolve",
                  "--pid-file=" + dir_.file("pid"), "--character-set-server=utf8mb4",
                  "--collation-server=utf8mb4_unicode_ci", "--skip-log-bin",
                  "--innodb-buffer-pool-size=16M", "--innodb-flush-method=nosync",
                  "--innodb-flush-log-at-trx-commit=0"}),
        dir_.file("server.log"));
    if (pid_ < 0) return "mariadbd did not start";
    const std::string grant = "create user 'orvo'@'127.0.0.1' identified by " +
                              sqlLiteral(kServerPassword) +
                              "; grant all on *.* to 'orvo'@'127.0.0.1'; create database " +
                              kServerDatabase + " character set utf8mb4;";
    for (int attempt = 0; attempt < 150; ++attempt) {  // up to 30 s
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (!std::filesystem::exists(dir_.file("socket"))) continue;
      std::string made = sqlOn(grant, "mysql");
      return made.starts_with("mariadb failed") ? made : "";
    }
    return "mariadbd did not come up";
  }

  TempDir dir_;
  pid_t pid_ = -1;
};

}  // namespace orvo::testing
