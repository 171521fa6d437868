// orvo-graph passwd: a new password hash in system.ini, with everything else of the file kept,
// and the rewrite of one settings value in a file's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands.h"
#include "app/settings_file.h"
#include "component/ini_reader.h"
#include "component/password_hash.h"
#include "platform/text.h"
#include "tests/support/command_run.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

using Result = testing::CommandResult;

// Runs passwdCommand through runCommand, which gives its exit code, stdout and stderr; what became
// of system.ini is read from the file afterwards.
Result passwd(const Args& args) { return testing::runCommand(passwdCommand, args); }

using testing::readFile;

// The header is in GBK because withSettingValue works on the file's bytes, while readIniValue is
// given the name in UTF-8.
const std::string kSection = utf8ToGbk("[配置信息]");

TEST(SettingValue, IsRewrittenInItsLineWithEverythingElseKept) {
  const std::string gbkComment = utf8ToGbk("; 图表系统的设置");
  struct Case {
    const char* name;
    // The key is found without regard to case and its line is written anew as "System_pass=NEW",
    // blanks dropped but the line ending kept. A missing key goes to the end of its section,
    // before "[last]"; a missing section goes to the end of the file, after an unfinished line is
    // closed.
    std::string before, after;
  } cases[] = {
      {"key in the section",
       gbkComment + "\r\n" + kSection + "\r\nSystem_pass=old\r\nforbid=drop\r\n",
       gbkComment + "\r\n" + kSection + "\r\nSystem_pass=NEW\r\nforbid=drop\r\n"},
      {"key in another case, LF endings", kSection + "\nforbid=drop\nsystem_PASS = old \n",
       kSection + "\nforbid=drop\nSystem_pass=NEW\n"},
      {"key missing", kSection + "\r\nforbid=drop\r\n",
       kSection + "\r\nforbid=drop\r\nSystem_pass=NEW\r\n"},
      {"key only in another section",
       "[other]\r\nSystem_pass=keep\r\n" + kSection + "\r\nforbid=x\r\n[last]\r\nk=v\r\n",
       "[other]\r\nSystem_pass=keep\r\n" + kSection + "\r\nforbid=x\r\nSystem_pass=NEW\r\n" +
           "[last]\r\nk=v\r\n"},
      {"section missing", "[other]\r\nk=v",
       "[other]\r\nk=v\r\n" + kSection + "\r\nSystem_pass=NEW\r\n"},
      {"empty file", "", kSection + "\r\nSystem_pass=NEW\r\n"},
      {"last line without ending", kSection + "\r\nSystem_pass=old",
       kSection + "\r\nSystem_pass=NEW"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withSettingValue(c.before, "System_pass", "NEW"), c.after) << c.name;
    // Reading the result back checks that writer and reader agree on the section: a value put
    // under "[other]" would not be found.
    EXPECT_EQ(
        readIniValue(withSettingValue(c.before, "System_pass", "NEW"), "配置信息", "System_pass"),
        "NEW")
        << c.name;
  }
}

TEST(PasswdCommand, StoresTheNewHashAndKeepsTheRestOfTheFile) {
  testing::Installation inst;
  const std::string ini = inst.dir().file("system.ini");
  const std::string before = readFile(ini);

  Result r = passwd({inst.folder(), "--password", "新的Pw-2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("新的Pw-2"), std::string::npos) << "a given password is not echoed";
  // The hash carries a random salt and cannot be known beforehand, so the expected file below is
  // built from the value just stored.
  std::string stored = GetIniValue("配置信息", "System_pass", ini);
  EXPECT_TRUE(isPasswordHash(stored)) << stored;
  EXPECT_TRUE(passwordMatches(stored, "新的Pw-2"));
  // The fixture starts with a plain password. Replacing that one line in the old bytes gives the
  // expected file, so a change anywhere else fails.
  EXPECT_EQ(readFile(ini),
            replaceAll(before, "System_pass=" + inst.password(), "System_pass=" + stored))
      << "only the password line changed";
  EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(ini + ".new"));

  // Without --password a random one is made and shown once.
  Result generated = passwd({inst.folder()});
  ASSERT_EQ(generated.code, 0) << generated.err;
  // Takes what follows the last blank of the whole output, so the password must be its last word:
  // "... abc" and a line feed give "abc" once the line feed is removed.
  std::string shown = generated.out.substr(generated.out.rfind(' ') + 1);
  shown.pop_back();  // the line feed
  EXPECT_TRUE(passwordMatches(GetIniValue("配置信息", "System_pass", ini), shown)) << shown;
}

TEST(PasswdCommand, RefusesBadPasswordsAndMissingInstallations) {
  testing::Installation inst;
  const std::string ini = inst.dir().file("system.ini");
  const std::string before = readFile(ini);
  for (const char* bad : {"", "a\"b", "x<%y", " pw"}) {
    EXPECT_EQ(passwd({inst.folder(), "--password", bad}).code, 2) << bad;
  }
  // The 41 letters are the folder's name here, not a password; the same length is tried as a
  // password further down.
  EXPECT_EQ(passwd({std::string(41, 'a')}).code, 2) << "no such folder";
  Result missing = passwd({inst.dir().file("nowhere"), "--password", "pw-3"});
  EXPECT_NE(missing.err.find("the installation folder '" + inst.dir().file("nowhere") +
                             "' does not exist\nusage: orvo-graph passwd DIR"),
            std::string::npos)
      << missing.err;
  EXPECT_FALSE(fs::exists(inst.dir().file("nowhere")));
  EXPECT_EQ(passwd({inst.folder(), "--password", std::string(41, 'a')}).code, 2);
  // One comparison after all the refusals: none of them may have changed a byte of the settings.
  EXPECT_EQ(readFile(ini), before);
  testing::TempDir empty;
  Result none = passwd({empty.path(), "--password", "pw-3"});
  // The folder exists and the arguments are sound, so this is exit 1, a failure of the work, and
  // not 2.
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("system.ini"), std::string::npos) << none.err;
  EXPECT_FALSE(fs::exists(empty.file("system.ini"))) << "passwd creates no installation";
  EXPECT_EQ(passwd({"--help"}).code, 0);
}

}  // namespace
}  // namespace orvo
