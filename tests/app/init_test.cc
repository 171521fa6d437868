// orvo-graph init: a new installation, and the refusal to touch an existing one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands.h"
#include "app/installation.h"
#include "component/ini_reader.h"
#include "component/password_hash.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

using Result = testing::CommandResult;

// Runs the command function through runCommand and hands back its exit code, stdout and stderr.
// The tests tell refusals apart by that code: 2 for arguments that cannot be used, 1 for a folder
// that is already taken.
Result init(const Args& args) { return testing::runCommand(initCommand, args); }

using testing::readFile;

TEST(InitCommand, CreatesStoreAndGbkSettingsWithTheGivenPassword) {
  testing::TempDir tmp;
  // Neither "site" nor "charts" exists in the fresh temporary folder, so init has to create the
  // parent as well.
  std::string dir = tmp.file("site/charts");
  Result r = init({dir, "--password", "管理Pw"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("管理Pw"), std::string::npos) << "a given password is not echoed";

  std::string ini = dir + "/system.ini";
  std::string stored = GetIniValue("配置信息", "System_pass", ini);
  EXPECT_TRUE(stored.starts_with("$argon2id$")) << "the password is kept as its hash: " << stored;
  EXPECT_TRUE(passwordMatches(stored, "管理Pw"));
  EXPECT_FALSE(passwordMatches(stored, "管理pw"));
  EXPECT_EQ(readFile(ini).find("管理Pw"), std::string::npos);
  EXPECT_EQ(GetIniValue("配置信息", "forbid", ini),
            "delete,drop,update,insert,alter,create,exec,truncate,replace,merge");
  EXPECT_EQ(GetIniValue("配置信息", "markup", ini), "auto")
      << "new installations draw VML for old Internet Explorer only";
  // The lookups above pass the section name as UTF-8 and so do not show how the file spells it; a
  // search of the raw bytes does.
  EXPECT_NE(readFile(ini).find("\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2"), std::string::npos)
      << "the section name is stored in GBK";
  // The mask drops the setuid, setgid and sticky bits; what is left must equal 0600, so even one
  // read bit for the group fails.
  EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A SQLite file opens with this text and a NUL; 15 bytes are the text without the NUL.
  EXPECT_EQ(readFile(dir + "/orvo.mdb").substr(0, 15), "SQLite format 3");
  // The store and the settings file: a leftover temporary file or journal would make the count 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST(InitCommand, GeneratesAndPrintsARandomPasswordOnce) {
  testing::TempDir a, b;
  Result ra = init({a.path()});
  Result rb = init({b.path()});
  ASSERT_EQ(ra.code, 0);
  // The password is the last word of the line that shows it.
  auto printed = [](const std::string& out) {
    // Without the label, find gives npos and substr throws, which fails the test. Otherwise a line
    // "Administrator password: abc" is cut at its line feed and yields "abc".
    std::string line = out.substr(out.find("Administrator password"));
    line = line.substr(0, line.find('\n'));
    return line.substr(line.rfind(' ') + 1);
  };
  std::string pa = printed(ra.out), pb = printed(rb.out);
  EXPECT_EQ(pa.size(), 20u);
  EXPECT_NE(pa, pb);
  // The searches from the front and from the back must meet at one position, so the password
  // occurs exactly once.
  EXPECT_EQ(ra.out.find(pa), ra.out.rfind(pa)) << "shown once";
  EXPECT_TRUE(passwordMatches(GetIniValue("配置信息", "System_pass", a.file("system.ini")), pa));
  EXPECT_FALSE(passwordMatches(GetIniValue("配置信息", "System_pass", b.file("system.ini")), pa));
}

TEST(InitCommand, RefusesAFolderThatAlreadyHoldsAnInstallation) {
  // Either file alone is enough for the refusal, so each is tried in a folder of its own.
  for (const char* existing : {"orvo.mdb", "system.ini"}) {
    testing::TempDir tmp;
    tmp.write(existing, "keep me");
    Result r = init({tmp.path(), "--password", "x1"});
    EXPECT_EQ(r.code, 1) << existing;
    EXPECT_NE(r.err.find("already exists"), std::string::npos);
    EXPECT_EQ(readFile(tmp.file(existing)), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1)
        << "nothing else was created beside " << existing;
  }
}

TEST(InitCommand, DemoAddsADataSourceAndOneChartOfEveryKind) {
  testing::TempDir tmp;
  ASSERT_EQ(init({tmp.path(), "--demo", "--password", "pw1"}).code, 0);
  EXPECT_EQ(readFile(tmp.file("demo.db")).substr(0, 15), "SQLite format 3");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(tmp.file("orvo.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // The pattern looks for the placeholder $path_ky$ unexpanded, so the demo rows must not hold
  // this folder's absolute path. An aggregate without GROUP BY gives one row, so a single step
  // reads all the kinds.
  sqlite3_prepare_v2(db,
                     "SELECT group_concat(图形类型, ',') FROM 图表 WHERE 数据库 LIKE "
                     "'%$path_ky$demo.db'",
                     -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))), "1,2,3,4,5");
  // The statement goes first because sqlite3_close refuses a connection that still has unfinalized
  // statements.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(InitCommand, DemoRefusesAnExistingDataSource) {
  testing::TempDir tmp;
  tmp.write("demo.db", "mine");
  EXPECT_EQ(init({tmp.path(), "--demo"}).code, 1);
  EXPECT_EQ(readFile(tmp.file("demo.db")), "mine");
  // A store left behind here would make the next init refuse the folder for that reason too.
  EXPECT_FALSE(fs::exists(tmp.file("orvo.mdb")));
}

TEST(InitCommand, BadArgumentsExitWithTwo) {
  testing::TempDir tmp;
  const Args cases[] = {{},
                        {tmp.path(), "--password"},
                        {tmp.path(), "--frob"},
                        {tmp.path(), "extra", "more"},
                        {tmp.path(), "--password", ""},
                        {tmp.path(), "--password", "a\nb"}};
  for (const auto& args : cases) EXPECT_EQ(init(args).code, 2);
  EXPECT_FALSE(fs::exists(tmp.file("orvo.mdb")));
  EXPECT_EQ(init({"--help"}).code, 0);
}

// A password is refused when the settings file would not give it back exactly or the console
// login could never match it; one at the limits is stored and matches as given.
TEST(InitCommand, RefusesPasswordsThatCouldNeverLogIn) {
  // A single quote is refused here at the edges, a double quote also in the middle. The length
  // limit is 40 bytes, so 41 is the first length over it.
  const std::string refused[] = {
      "",
      "a\nb",
      " pw",
      "pw ",
      "pw\t",
      "\vpw",
      "pw\f",
      "'pw'",
      "\"pw",
      "a\"b",
      "x<%y",
      "x%>y",
      std::string(41, 'a'),
      "pw\xff",  // not UTF-8
      "pw😀",     // GBK has no emoji
  };
  for (const std::string& password : refused) {
    EXPECT_NE(passwordProblem(password), "") << password;
  }
  testing::TempDir tmp;
  // The second entry swaps three one-byte letters for one character of three UTF-8 bytes: 38
  // characters, still 40 bytes. The others hold signs that are refused only in pairs or at the
  // edges.
  const std::string accepted[] = {std::string(40, 'a'),
                                  std::string(40, 'a').replace(0, 3, "管"),
                                  "a b",
                                  "50%off",
                                  "x<y>z",
                                  "it's"};
  // Numbers a new folder for each password, site1 to site6, because init refuses one that already
  // holds an installation.
  int n = 0;
  for (const std::string& password : accepted) {
    EXPECT_EQ(passwordProblem(password), "") << password;
    const std::string dir = tmp.file("site" + std::to_string(++n));
    ASSERT_EQ(init({dir, "--password", password}).code, 0) << password;
    EXPECT_TRUE(
        passwordMatches(GetIniValue("配置信息", "System_pass", dir + "/system.ini"), password))
        << password;
  }
}

}  // namespace
}  // namespace orvo
