// The settings file reader and the session rules built on it.
#include "component/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "app/demo.h"
#include "component/cache_settings.h"
#include "component/ini_reader.h"
#include "component/settings_file.h"
#include "platform/file_watch.h"
#include "platform/page_objects.h"
#include "platform/text.h"
#include "tests/support/installation.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

std::string gbk(std::string_view utf8) { return utf8ToGbk(utf8); }

TEST(IniReader, ReadsValuesByTheRulesOfProfileFiles) {
  const std::string long300(300, 'x');
  struct Case {
    const char* what;
    std::string content;  // bytes of the file
    std::string section, key;
    std::string expected;  // UTF-8
  } cases[] = {
      {"plain", gbk("[配置信息]\nSystem_pass=secret\n"), "配置信息", "System_pass", "secret"},
      {"names ignore case", "[Main]\nKEY = v\n", "main", "key", "v"},
      {"blanks and one pair of quotes", "[s]\nk =  \"  a b \"  \n", "s", "k", "  a b "},
      {"single quotes", "[s]\nk='q'\n", "s", "k", "q"},
      {"only one pair dropped", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
      {"unbalanced quote kept", "[s]\nk=\"x\n", "s", "k", "\"x"},
      {"CRLF lines", "[s]\r\nk=v\r\n", "s", "k", "v"},
      {"missing section", "[other]\nk=v\n", "s", "k", ""},
      {"missing key", "[s]\nj=v\n", "s", "k", ""},
      {"key of another section", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "2"},
      {"key after the section ends", "[a]\n[b]\nk=2\n", "a", "k", ""},
      {"comment line", "[s]\n;k=c\nk=v\n", "s", "k", "v"},
      {"value with =", "[s]\nk=a=b\n", "s", "k", "a=b"},
      {"300 characters cut to 254", "[s]\nk=" + long300 + "\n", "s", "k", std::string(254, 'x')},
      {"Chinese value intact", gbk("[配置信息]\nSystem_pass=管理员密码\n"), "配置信息",
       "System_pass", "管理员密码"},
      // 127 Chinese characters are 254 GBK bytes; one more would split nothing but exceed.
      {"cut never splits a GBK character",
       gbk("[s]\nk=x" +
           [] {
             std::string s;
             for (int i = 0; i < 130; ++i) s += "图";
             return s;
           }()),
       "s", "k",
       "x" +
           [] {
             std::string s;
             for (int i = 0; i < 126; ++i) s += "图";
             return s;
           }()},
      // A GBK character whose trail byte is "]" (0x5D) or "=" is not taken for one.
      {"GBK trail bytes that look like syntax", std::string("[s\x81\x5D]\nk\x81\x5D=v\n"),
       gbkToUtf8("s\x81\x5D"), gbkToUtf8("k\x81\x5D"), "v"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF[配置信息]\nforbid=删除,drop\n", "配置信息", "forbid",
       "删除,drop"},
      // In UTF-8 a byte that begins no well-formed sequence is one character: the "]" and "="
      // right after it are still found.
      {"UTF-8 lead bytes without their sequence", "\xEF\xBB\xBF[s\xE4]\nk\xC3=v\n", "s\xE4",
       "k\xC3", "v"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readIniValue(c.content, c.section, c.key), c.expected) << c.what;
  }
}

TEST(IniReader, MissingFileGivesEmptyText) {
  EXPECT_EQ(GetIniValue("s", "k", "/nonexistent/system.ini"), "");
}

// The fixture changes the settings file as this process's own writer does (replaceFile): the
// next read looks at the file at once. Other hands wait for the look interval (SettingsLook).
class SessionSettings : public ::testing::Test {
 protected:
  void writeSettings(std::string_view password, std::string_view words = "delete,drop") {
    dir.write("system.ini", gbk("[配置信息]\nSystem_pass=" + std::string(password) +
                                "\nforbid=" + std::string(words) + "\n"));
    lookAgain();
  }
  void lookAgain() { forgetSettingsLook(settingsPath(dir.path())); }
  testing::TempDir dir;
  PageSession session;
};

TEST_F(SessionSettings, LoadsOnceWhileThePasswordIsSet) {
  writeSettings("Old");
  loadSettings(session, settingsPath(dir.path()));
  EXPECT_EQ(session.get("system_pass").str(), "Old");
  EXPECT_EQ(session.get("FORBID").str(), "delete,drop");

  writeSettings("New", "exec");
  loadSettings(session, settingsPath(dir.path()));
  EXPECT_EQ(session.get("System_pass").str(), "Old") << "a loaded password is not reread";
  EXPECT_EQ(session.get("forbid").str(), "delete,drop");
}

TEST_F(SessionSettings, EmptyPasswordRereadsTheFileEveryTime) {
  writeSettings("");
  loadSettings(session, settingsPath(dir.path()));
  writeSettings("Now");
  loadSettings(session, settingsPath(dir.path()));
  EXPECT_EQ(session.get("System_pass").str(), "Now");
}

// Each new session sees the file as it is now: a rewrite of the same size with another
// modification time, a replacement by rename and a removal all reach the next session, while
// an unchanged file is not read again.
TEST_F(SessionSettings, NewSessionsSeeTheFileAsItIsNow) {
  std::string file = settingsPath(dir.path());
  auto passwordOfNewSession = [&] {
    PageSession fresh;
    loadSettings(fresh, file);
    return fresh.get("System_pass").str();
  };
  writeSettings("Aaaa");
  EXPECT_EQ(passwordOfNewSession(), "Aaaa");
  EXPECT_EQ(currentSettingsText(file), currentSettingsText(file)) << "unchanged: kept text";

  auto before = std::filesystem::last_write_time(file);
  writeSettings("Bbbb");
  std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
  lookAgain();
  EXPECT_EQ(passwordOfNewSession(), "Bbbb");

  dir.write("next.ini", gbk("[配置信息]\nSystem_pass=Cccc\nforbid=x\n"));
  std::filesystem::rename(dir.file("next.ini"), file);
  lookAgain();
  EXPECT_EQ(passwordOfNewSession(), "Cccc");

  std::filesystem::remove(file);
  lookAgain();
  EXPECT_EQ(passwordOfNewSession(), "");
}

// Rewrites of the same size in quick succession may fall within one tick of the file
// system's clock and leave the file's version as it was: each is still seen by the next
// session, as long as the file changed less than two seconds ago.
TEST_F(SessionSettings, QuickRewritesOfTheSameSizeAreAllSeen) {
  std::string file = settingsPath(dir.path());
  for (int i = 10; i < 60; ++i) {
    writeSettings("Pw" + std::to_string(i));
    PageSession fresh;
    loadSettings(fresh, file);
    ASSERT_EQ(fresh.get("System_pass").str(), "Pw" + std::to_string(i));
  }
}

// The values a page takes come from one parse of the file's current text: the same values
// while the file is unchanged, the new ones once it changes, empty ones once it is gone.
TEST_F(SessionSettings, PageSettingsFollowTheFile) {
  std::string file = settingsPath(dir.path());
  dir.write("system.ini", gbk("[配置信息]\nSystem_pass=Aaaa\nforbid=drop\nmarkup=SVG\n"));
  lookAgain();
  auto first = currentPageSettings(file);
  EXPECT_EQ(first->password, "Aaaa");
  EXPECT_EQ(first->forbid, "drop");
  EXPECT_EQ(first->markup, MarkupSetting::kSvg);
  EXPECT_EQ(currentPageSettings(file), first) << "unchanged: parsed once";

  auto before = std::filesystem::last_write_time(file);
  dir.write("system.ini", gbk("[配置信息]\nSystem_pass=Bbbb\nforbid=exec\nmarkup=auto\n"));
  std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
  lookAgain();
  auto second = currentPageSettings(file);
  EXPECT_EQ(second->password, "Bbbb");
  EXPECT_EQ(second->forbid, "exec");
  EXPECT_EQ(second->markup, MarkupSetting::kAuto);
  EXPECT_EQ(first->password, "Aaaa") << "values already taken stay as they were";

  std::filesystem::remove(file);
  lookAgain();
  auto gone = currentPageSettings(file);
  EXPECT_EQ(gone->password, "");
  EXPECT_EQ(gone->forbid, "");
  EXPECT_EQ(gone->markup, MarkupSetting::kVml);
}

// A change made by another hand (another process, an editor) is not looked for on every page:
// the kept values stand until the look interval has passed, and the change is seen then. So
// is the removal of the file.
TEST(SettingsLook, AChangeByAnotherHandIsSeenOnceTheLookIntervalHasPassed) {
  testing::TempDir dir;
  const std::string file = settingsPath(dir.path());
  const auto passwordNow = [&] { return currentPageSettings(file)->password; };
  const auto waitALook = [] {
    std::this_thread::sleep_for(kFileLookInterval + std::chrono::milliseconds(100));
  };
  dir.write("system.ini", gbk("[配置信息]\nSystem_pass=Aaaa\n"));
  const auto looked = std::chrono::steady_clock::now();
  ASSERT_EQ(passwordNow(), "Aaaa");

  dir.write("system.ini", gbk("[配置信息]\nSystem_pass=Bbbbbb\n"));  // another size
  const std::string soon = passwordNow();
  if (std::chrono::steady_clock::now() - looked < kFileLookInterval / 2) {
    EXPECT_EQ(soon, "Aaaa") << "within the interval the last look stands";
  }
  waitALook();
  EXPECT_EQ(passwordNow(), "Bbbbbb");

  std::filesystem::remove(file);
  waitALook();
  EXPECT_EQ(passwordNow(), "");
}

// Something in the file's place that is no readable file counts as no file: every reader gives
// empty values, and none of them raises an error.
TEST_F(SessionSettings, ASettingsFileThatCannotBeReadCountsAsMissing) {
  const std::string file = settingsPath(dir.path());
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(file); }},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeSettings("Before");
    EXPECT_EQ(currentPageSettings(file)->password, "Before");
    std::filesystem::remove(file);
    c.make();
    lookAgain();
    EXPECT_EQ(GetIniValue("配置信息", "System_pass", file), "");
    EXPECT_EQ(currentIniValue("配置信息", "System_pass", file), "");
    auto values = currentPageSettings(file);
    EXPECT_EQ(values->password, "");
    EXPECT_EQ(values->forbid, "");
    EXPECT_EQ(values->markup, MarkupSetting::kVml);
    PageSession fresh;
    loadSettings(fresh, file);
    EXPECT_EQ(fresh.get("System_pass").str(), "");
    EXPECT_FALSE(isLoggedIn(fresh));
    std::filesystem::remove_all(file);
  }
}

// The pages of an installation whose system.ini is a folder are the pages of one without the
// file: the console's login form and a chart drawn in VML, with no error block.
TEST(SettingsFolder, PagesRenderAsWithoutTheFile) {
  testing::Installation inst;
  ASSERT_EQ(addDemo(inst.folder()), "");
  auto pages = [&] {
    testing::GraphPage console(inst, testing::visitorSession());
    console.graph().index();
    PageResult list = console.finishWhole();
    testing::GraphPage chart(inst, testing::visitorSession());
    int16_t id = 3;
    int32_t zero = 0;
    std::string from = "2026-01-01", to = "2026-12-31", none;
    chart.graph().tu(id, from, to, none, none, zero, zero);
    PageResult drawn = chart.finishWhole();
    EXPECT_FALSE(list.error) << list.body;
    EXPECT_FALSE(drawn.error) << drawn.body;
    return list.body + "\n----\n" + drawn.body;
  };
  const std::string file = settingsPath(inst.folder());
  std::filesystem::remove(file);
  const std::string withoutFile = pages();
  EXPECT_NE(withoutFile.find("<v:shape"), std::string::npos) << "the chart is drawn";
  std::filesystem::create_directory(file);
  EXPECT_EQ(pages(), withoutFile);
}

TEST_F(SessionSettings, LoggedInOnlyWithTheExactNonEmptyPassword) {
  struct Case {
    std::string configured, entered;
    bool loggedIn;
  } cases[] = {
      {"Secret", "Secret", true},
      {"Secret", "secret", false},
      {"Secret", "SECRET", false},
      {"Secret", "", false},
      {"", "", false},
      {"", "x", false},
      {"密码", "密码", true},
  };
  for (const auto& c : cases) {
    PageSession s;
    s.set("System_pass", c.configured);
    s.set("pass", c.entered);
    EXPECT_EQ(isLoggedIn(s), c.loggedIn) << c.configured << " / " << c.entered;
  }
}

TEST_F(SessionSettings, MissingFileGivesEmptySettings) {
  loadSettings(session, settingsPath(dir.path()));
  EXPECT_EQ(session.get("System_pass").str(), "");
  EXPECT_EQ(session.get("forbid").str(), "");
  EXPECT_FALSE(isLoggedIn(session));
}

// Random settings texts made of the characters the reader cares about (brackets, "=",
// quotes, line ends, a byte order mark, GBK lead and trail bytes): the value read is always
// UTF-8 text within the value limit.
TEST(IniReaderTest, RandomTextsGiveUtf8ValuesWithinTheLimit) {
  const std::string alphabet = "[]ab=;\"' \r\n\t\xEF\xBB\xBF\x81\x40\xA1\xFE\x5D\x3D\xC3\xA9";
  std::mt19937 random(20261222);
  std::uniform_int_distribution<size_t> length(0, 600), pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text(length(random), '\0');
    for (char& c : text) c = alphabet[pick(random)];
    const std::string value = readIniValue(text, "a", "b");
    ASSERT_TRUE(isValidUtf8(value)) << ::testing::PrintToString(text);
    EXPECT_LE(utf8ToGbk(value).size(), kIniValueLimit);
  }
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST(CacheSettingsTest, WholeNumbersInRangeElseTheDefaults) {
  struct Case {
    const char* seconds;
    const char* megabytes;
    int64_t wantSeconds, wantMegabytes;
  } cases[] = {
      {"", "", 0, 64},           {"30", "8", 30, 8},        {" 5 ", "\t2", 5, 2},
      {"-1", "0", 0, 64},        {"1.5", "64MB", 0, 64},    {"x", "-3", 0, 64},
      {"0", "1", 0, 1},          {"1000000001", "", 0, 64}, {"1000000000", "", 1000000000, 64},
  };
  for (const Case& c : cases) {
    CacheSettings s = cacheSettingsOf(c.seconds, c.megabytes);
    EXPECT_EQ(s.seconds, c.wantSeconds) << c.seconds;
    EXPECT_EQ(s.megabytes, c.wantMegabytes) << c.megabytes;
  }
}

TEST(CacheSettingsTest, AreReadFromTheSettingsSection) {
  testing::TempDir dir;
  dir.write("system.ini", gbk("[配置信息]\nSystem_pass=x\ncache_seconds=120\ncache_mb=16\n"));
  CacheSettings s = readCacheSettings(settingsPath(dir.path()));
  EXPECT_EQ(s.seconds, 120);
  EXPECT_EQ(s.megabytes, 16);
  CacheSettings missing = readCacheSettings(settingsPath(dir.path() + "/nowhere"));
  EXPECT_EQ(missing.seconds, 0);
  EXPECT_EQ(missing.megabytes, 64);
}

}  // namespace
}  // namespace orvo
