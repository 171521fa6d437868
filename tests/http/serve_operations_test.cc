// orvo-graph serve as an operator runs it: log lines with the journal's priority prefixes when
// standard error is the journal's stream, a log file opened again on SIGHUP (logrotate), and
// the settings read at start read again on SIGHUP.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/demo.h"
#include "app/serve_command.h"
#include "platform/http/log_output.h"
#include "tests/support/command_run.h"
#include "tests/support/installation.h"

// Runs the real program as a child process and checks it from outside, through its HTTP answers,
// its log files and its reaction to signals. A ServeProcess starts the program on a port the
// kernel picks, learns that port from standard output and ends the child when it goes out of
// scope. The fixture prepares an installation and edits its system.ini between requests. After
// each edit or rename a test sends SIGHUP and waits for the confirming log text before its next
// request, since the child works through the signal in its own time. The last two tests need no
// child and hand arguments straight to the functions.
extern char** environ;

namespace orvo {
namespace {

using testing::readFile;

// "DEVICE:INODE" of the file at `path`, as systemd writes JOURNAL_STREAM.
std::string journalStreamOf(const std::string& path) {
  // The keyword struct is needed, because stat also names the function called below.
  struct stat st {};
  // A path that cannot be read gives "", a value that JournalStreamTest expects to match no
  // stream.
  if (::stat(path.c_str(), &st) != 0) return "";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The program serving an installation, its stdout and stderr in files of `dir`, with
// `environment` added to this process's; stopped with SIGTERM at the end.
class ServeProcess {
 public:
  ServeProcess(const testing::TempDir& dir, std::vector<std::string> args,
               const std::vector<std::string>& environment = {})
      : out_(dir.file("serve.out")), err_(dir.file("serve.err")) {
    // The stderr file exists before the start, so that a test can name it in JOURNAL_STREAM.
    std::ofstream(err_, std::ios::app).close();
    // Goes in before any pointer is taken: argv points into the strings of args, and a later
    // insert would leave those pointers dangling.
    args.insert(args.begin(), {ORVO_PROGRAM, "serve"});
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(environment);
    // The given entries come first, then this process's own without JOURNAL_STREAM. If the tests
    // themselves run under systemd, the inherited value would otherwise stand beside the one a
    // test sets.
    for (char** e = environ; *e; ++e) {
      if (!std::string_view(*e).starts_with("JOURNAL_STREAM=")) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    // As with argv, env must not grow from here on. Both arrays end with a null pointer, which is
    // how posix_spawn finds their length.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncated at the start, so that waitForPort cannot take the address an earlier run left in
    // the same folder.
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Needs no O_CREAT, as the file was made above. Opening that same file keeps the inode a test
    // has already put in JOURNAL_STREAM.
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_APPEND, 0644);
    // posix_spawn returns an error number and leaves the pid unspecified on failure, hence the
    // explicit -1 that waitForPort and the destructor look for.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Blocks until the child has printed its address. The result may be 0, so a test checks port()
    // before anything else.
    port_ = waitForPort();
  }
  ~ServeProcess() {
    // Must come before the first kill: with a pid of -1 it would signal every process this user
    // may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // waitpid with WNOHANG gives 0 while the child still runs, so this allows 500 rounds of 10 ms,
    // about 5 s, for an orderly end.
    for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  int port() const { return port_; }
  std::string errText() const { return readFile(err_); }
  // Call it only once port() is known to be above 0, since after a failed start pid_ is -1, which
  // kill takes as every process it may reach.
  void signal(int number) const { ::kill(pid_, number); }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10);
    client.set_url_encode(false);
    return client;
  }

  // Waits (at most 10 s) until the file at `path` holds `text`.
  static bool waitFor(const std::string& path, const std::string& text) {
    // Reads the whole file each round, so text from an earlier step matches at once. Wait for
    // words that only the awaited step writes.
    for (int i = 0; i < 1000; ++i) {
      if (readFile(path).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  const std::string& errPath() const { return err_; }

 private:
  // Returns 0 at once when nothing was started, and after about 10 s when no address appears, even
  // if the child has already exited.
  int waitForPort() const {
    const std::string marker = "http://127.0.0.1:";
    for (int i = 0; pid_ > 0 && i < 1000; ++i) {
      std::string out = readFile(out_);
      if (size_t at = out.find(marker);
          at != std::string::npos && out.find('\n', at) != std::string::npos) {
        return std::stoi(out.substr(at + marker.size()));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  std::string out_, err_;
  pid_t pid_ = -1;
  int port_ = 0;
};

constexpr char kChart[] = "/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31";

class ServeOperationsTest : public ::testing::Test {
 protected:
  // addDemo returns a problem text, "" when it succeeded. ASSERT in SetUp keeps the test body from
  // running on a half-made installation.
  void SetUp() override { ASSERT_EQ(addDemo(inst_.folder()), ""); }
  std::vector<std::string> serveArgs() const {
    // Port 0 lets the kernel choose a free one, so that tests running side by side do not collide.
    return {inst_.folder(), "--listen", "127.0.0.1:0", "--threads", "2"};
  }
  // Sets `key` in system.ini (its section is the file's only one): the old line goes.
  void setSetting(const std::string& key, const std::string& value) const {
    const std::string path = inst_.folder() + "/system.ini";
    // The file is read whole before the stream below truncates it. Setting cache_seconds to 60
    // drops a line "cache_seconds=0" and appends "cache_seconds=60" at the end, which is in the
    // right section only while there is just one.
    std::istringstream old(readFile(path));
    std::string kept;
    for (std::string line; std::getline(old, line);) {
      if (!line.starts_with(key + "=")) kept += line + "\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << kept << key << "=" << value << "\n";
  }
  testing::Installation inst_;
  testing::TempDir run_;
};

// Under systemd every line is one journal entry with its priority: access lines at 6 (info),
// errors at 3 (err), a setting taken as its default at 4 (warning). A JOURNAL_STREAM that
// names another file leaves the lines as they are.
TEST_F(ServeOperationsTest, JournalLinesCarryTheirPriorityOnlyWhenStderrIsTheJournal) {
  setSetting("query_seconds", "soon");
  for (bool journal : {true, false}) {
    testing::TempDir dir;
    // The file has to exist before its inode can be read. The second round names the folder
    // instead: a well-formed value that belongs to another file.
    std::ofstream(dir.file("serve.err")).close();
    const std::string stream =
        journal ? journalStreamOf(dir.file("serve.err")) : journalStreamOf(dir.file("."));
    ServeProcess serve(dir, serveArgs(), {"JOURNAL_STREAM=" + stream});
    ASSERT_GT(serve.port(), 0) << serve.errText();
    auto client = serve.client();
    ASSERT_EQ(client.Get(kChart)->status, 200);
    ASSERT_EQ(client.Get("/tu_dll.asp?id_tu=abc")->status, 500);
    const std::string prefix = journal ? "<6>" : "";
    const std::string errorPrefix = journal ? "<3>" : "";
    // A log line can reach the file after the client has its answer. Waiting for the last
    // request's access line lets the counts below see both requests.
    ASSERT_TRUE(ServeProcess::waitFor(serve.errPath(), "GET /tu_dll.asp 500")) << serve.errText();
    std::istringstream lines(serve.errText());
    int access = 0, errors = 0, warnings = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("query_seconds in system.ini") != std::string::npos) {
        EXPECT_TRUE(line.starts_with((journal ? "<4>" : "") +
                                     std::string("orvo-graph serve: query_seconds")))
            << line;
        ++warnings;
      } else if (line.find(" GET /tu_dll.asp ") != std::string::npos) {
        EXPECT_TRUE(line.starts_with(prefix + "127.0.0.1 GET /tu_dll.asp ")) << line;
        ++access;
      } else if (line.find("page error on /tu_dll.asp") != std::string::npos) {
        EXPECT_TRUE(line.starts_with(errorPrefix + "page error on /tu_dll.asp: 13 ")) << line;
        ++errors;
      } else if (journal) {
        EXPECT_TRUE(line.starts_with("<")) << line;  // no line without its priority
      }
      if (!journal) {
        EXPECT_FALSE(line.starts_with("<")) << line;
      }
    }
    EXPECT_EQ(access, 2);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(warnings, 1);
  }
}

TEST_F(ServeOperationsTest, SighupOpensTheLogFileAgainForLogrotate) {
  const std::string log = run_.file("access.log");
  std::vector<std::string> args = serveArgs();
  args.insert(args.end(), {"--log-file", log});
  ServeProcess serve(run_, args);
  ASSERT_GT(serve.port(), 0) << serve.errText();
  auto client = serve.client();
  // The added str1 needs a std::string, as a char array and a literal cannot be joined with +.
  ASSERT_EQ(client.Get(kChart + std::string("&str1=before"))->status, 200);
  ASSERT_TRUE(ServeProcess::waitFor(log, "GET /tu_dll.asp 200"));
  EXPECT_EQ((std::filesystem::status(log).permissions() & std::filesystem::perms::others_read),
            std::filesystem::perms::none);

  std::filesystem::rename(log, log + ".1");  // what logrotate does before it signals
  serve.signal(SIGHUP);
  // A rename does not disturb an open descriptor, so the child goes on writing to access.log.1
  // until it handles the signal. This text under the old name proves that the new file is open
  // before the next request goes out.
  ASSERT_TRUE(ServeProcess::waitFor(log, "settings read again")) << serve.errText();
  ASSERT_EQ(client.Get("/bg1.gif")->status, 200);
  ASSERT_TRUE(ServeProcess::waitFor(log, "GET /bg1.gif 200"));
  // Each request must be in exactly one file: the image only in the new log, the chart still in
  // the renamed one.
  EXPECT_EQ(readFile(log + ".1").find("/bg1.gif"), std::string::npos);
  EXPECT_NE(readFile(log + ".1").find("GET /tu_dll.asp 200"), std::string::npos);
  EXPECT_EQ(serve.errText().find("GET /"), std::string::npos) << "access lines went to stderr";
}

TEST_F(ServeOperationsTest, SighupReadsCacheSecondsAgain) {
  ServeProcess serve(run_, serveArgs());
  ASSERT_GT(serve.port(), 0) << serve.errText();
  auto client = serve.client();
  auto hits = [&] {
    std::string page = client.Get("/metrics")->body;
    // The leading newline ties the match to the start of a sample line and so passes over the #
    // HELP and # TYPE lines, which hold the same name. A missing metric gives -1, which cannot
    // pass for a count of 0.
    const std::string name = "\norvo_graph_render_cache_hits_total ";
    size_t at = page.find(name);
    return at == std::string::npos ? -1 : std::stoi(page.substr(at + name.size()));
  };
  for (int i = 0; i < 2; ++i) ASSERT_EQ(client.Get(kChart)->status, 200);
  EXPECT_EQ(hits(), 0);  // cache_seconds is 0: nothing is kept

  setSetting("cache_seconds", "60");
  serve.signal(SIGHUP);
  ASSERT_TRUE(ServeProcess::waitFor(serve.errPath(), "cache_seconds 60")) << serve.errText();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(client.Get(kChart)->status, 200);
  EXPECT_EQ(hits(), 2);  // drawn once, then kept

  setSetting("cache_seconds", "0");
  serve.signal(SIGHUP);
  ASSERT_TRUE(ServeProcess::waitFor(serve.errPath(), "cache_seconds 0,")) << serve.errText();
  // The counter is a running total, so staying at 2 means that neither of these requests was
  // answered from the cache.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(client.Get(kChart)->status, 200);
  EXPECT_EQ(hits(), 2);
}

TEST(ServeOperationsArgumentsTest, BadMetricsAndLogOptionsAreRefusedWithTheCause) {
  testing::Installation inst;
  const std::string& dir = inst.folder();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{dir, "--metrics-from", ""}, 2, "--metrics-from needs addresses separated by commas"},
      {{dir, "--metrics-from", "192.0.2.1,,192.0.2.2"}, 2, "--metrics-from needs addresses"},
      {{dir, "--metrics-from", "192.0.2.1,"}, 2, "--metrics-from needs addresses"},
      {{dir, "--log-file", ""}, 2, "--log-file needs a path"},
      {{dir, "--log-file", dir + "/no/such/folder/serve.log", "--listen", "127.0.0.1:0"},
       1,
       "cannot open the log file"},
  };
  for (const Case& c : cases) {
    testing::CommandResult r = testing::runCommand(serveCommand, c.args);
    EXPECT_EQ(r.code, c.code) << c.args[1] << " " << c.args[2];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  testing::CommandResult help = testing::runCommand(serveCommand, {"--help"});
  for (const char* option : {"--metrics-from", "--no-metrics", "--log-file", "SIGHUP"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

TEST(JournalStreamTest, MatchesOnlyTheFileStandardErrorIsOpenOn) {
  struct stat st {};
  ASSERT_EQ(::fstat(STDERR_FILENO, &st), 0);
  // Built from whatever standard error is open on in this run, be it a terminal, a pipe or a file.
  // The other cases change one number or add characters, so a match on the beginning alone would
  // fail.
  const std::string own = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  struct Case {
    std::string value;
    bool matches;
  } cases[] = {
      {own, true},
      {std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1), false},
      {std::to_string(st.st_dev + 1) + ":" + std::to_string(st.st_ino), false},
      {own + ":1", false},
      {own + " ", false},
      {"", false},
      {"journal", false},
  };
  for (const Case& c : cases) EXPECT_EQ(stderrIsJournal(c.value.c_str()), c.matches) << c.value;
  // getenv gives null when the variable is not set, the usual case outside systemd.
  EXPECT_FALSE(stderrIsJournal(nullptr));
}

}  // namespace
}  // namespace orvo
