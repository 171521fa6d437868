// Saving a chart definition from the editor's form fields on a real installation: the number
// check, the columns with their tidying and cuts, adding and overwriting, the refusals, and a
// store that stays whole when the saving process is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <string>

#include "platform/convert.h"
#include "platform/error.h"
#include "tests/support/installation.h"
#include "tests/support/script_errors.h"

namespace orvo {
namespace {

using testing::errorNumberOf;
using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;

// A complete, valid editor form.
KeyValues validForm() {
  return {{"biaoti", "月度销售"},
          {"sjk", "provider=sqlite; data source=$path_ky$d.db"},
          {"SQL", "select a, b from t"},
          {"left", "200"},
          {"top", "100"},
          {"height", "250"},
          {"high", "260"},
          {"kind", "3"},
          {"time_ky1", "2026-01-01"},
          {"time_ky2", "2026-12-31"},
          {"str_ky1", "华东"},
          {"str_ky2", "x"},
          {"int_ky1", "7"},
          {"int_ky2", "-2"}};
}

// The form with one field's value replaced (or added).
KeyValues withField(const KeyValues& form, const std::string& key, const std::string& value) {
  KeyValues out;
  bool replaced = false;
  for (const auto& [k, v] : form.entries()) {
    bool hit = k == key;
    out.add(k, hit ? value : v);
    replaced = replaced || hit;
  }
  if (!replaced) out.add(key, value);
  return out;
}

class ChartSaveTest : public ::testing::Test {
 protected:
  // Runs save(id, action) on one administrator page with `form` posted.
  std::string save(const KeyValues& form, Variant id, const std::string& action) {
    GraphPage page(inst, visitorSession(inst.password()), {}, form);
    Variant a(action);
    std::string result = CStr(page.graph().save(id, a));
    page.finish();
    return result;
  }
  std::string column(const std::string& name, const std::string& where = "1=1") {
    return inst.scalar("SELECT \"" + name + "\" FROM 图表 WHERE " + where);
  }
  std::string rowCount() { return inst.scalar("SELECT count(*) FROM 图表"); }
  Installation inst;
};

TEST_F(ChartSaveTest, AddStoresEveryColumnAndStampsTheTime) {
  std::time_t before = std::time(nullptr);
  EXPECT_EQ(save(validForm(), Variant(), "add"), "add_ok");
  EXPECT_EQ(rowCount(), "1");
  const std::pair<const char*, const char*> expected[] = {
      {"标题", "月度销售"},
      {"数据库", "provider=sqlite; data source=$path_ky$d.db"},
      {"sql", "select a, b from t"},
      {"左", "200"},
      {"顶", "100"},
      {"宽", "250"},
      {"高", "260"},
      {"图形类型", "3"},
      {"time_ky1", "2026-01-01"},
      {"time_ky2", "2026-12-31"},
      {"str_ky1", "华东"},
      {"str_ky2", "x"},
      {"int_ky1", "7"},
      {"int_ky2", "-2"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(column(name), value) << name;

  // The stamp is the local date and time of the save, in the ISO form.
  std::string stamp = column("time");
  ASSERT_EQ(stamp.size(), 19u) << stamp;
  std::tm parsed{};
  ASSERT_NE(strptime(stamp.c_str(), "%Y-%m-%d %H:%M:%S", &parsed), nullptr) << stamp;
  parsed.tm_isdst = -1;
  std::time_t saved = std::mktime(&parsed);
  EXPECT_GE(saved, before - 1);
  EXPECT_LE(saved, std::time(nullptr) + 1);
}

TEST_F(ChartSaveTest, TextsAreTidiedAndCutToTheirColumns) {
  struct Case {
    const char* field;
    std::string posted;
    const char* column;
    std::string stored;
  } cases[] = {
      {"left", "1234567", "左", "123456"},
      {"kind", "12", "图形类型", "1"},
      {"biaoti", "say \"hi\"", "标题", "say hi"},
      {"biaoti", "a<%b%>c", "标题", "a&lt;%b%&gt;c"},
      {"biaoti", "two\nlines", "标题", "twolines"},
      {"SQL", "select  \"a\"", "sql", "select a"},
      {"time_ky1", "2026-01-01 10:00:00 extra", "time_ky1", "2026-01-01 10:00:00"},
      {"time_ky1", "", "time_ky1", ""},
      {"str_ky1", std::string(60, 'y'), "str_ky1", std::string(50, 'y')},
      {"str_ky2",
       std::string(30, 'z') + std::string("华东华东华东华东华东华东华东华东华东华东华东"),
       "str_ky2", std::string(30, 'z') + "华东华东华东华东华东华东华东华东华东华东"},
      {"int_ky1", "1234567890", "int_ky1", "123456789"},
  };
  for (const auto& c : cases) {
    inst.exec("DELETE FROM 图表");
    EXPECT_EQ(save(withField(validForm(), c.field, c.posted), Variant(), "add"), "add_ok")
        << c.field << "=" << c.posted;
    EXPECT_EQ(column(c.column), c.stored) << c.field << "=" << c.posted;
  }
}

TEST_F(ChartSaveTest, ANumberFieldThatIsNoNumberStoresNothing) {
  for (const char* field : {"high", "height", "top", "left", "int_ky1", "int_ky2"}) {
    for (const char* value : {"", "abc", "1e", "\"\""}) {
      EXPECT_EQ(save(withField(validForm(), field, value), Variant(), "add"), "add_no")
          << field << "=" << value;
      EXPECT_EQ(save(withField(validForm(), field, value), Variant("abc"), "edit"), "edit_no")
          << "nothing is opened, so even a bad id is not read";
    }
  }
  EXPECT_EQ(rowCount(), "0");
  // FormatStr runs before the check: a quote around a number goes, and the number passes.
  EXPECT_EQ(save(withField(validForm(), "left", "\"12\""), Variant(), "add"), "add_ok");
}

TEST_F(ChartSaveTest, AddTwiceWithOneIdAddsTwoRows) {
  EXPECT_EQ(save(validForm(), Variant(short{5}), "add"), "add_ok");
  EXPECT_EQ(save(validForm(), Variant(short{5}), "add"), "add_ok");
  EXPECT_EQ(inst.scalar("SELECT group_concat(id) FROM 图表"), "1,2");
}

TEST_F(ChartSaveTest, AnyOtherWordOverwritesTheRowWithTheId) {
  inst.exec("INSERT INTO 图表 (id, 标题) VALUES (3, 'old'), (4, 'other')");
  EXPECT_EQ(save(withField(validForm(), "biaoti", "new"), Variant("3.4"), "edit"), "edit_ok");
  EXPECT_EQ(column("标题", "id=3"), "new");
  EXPECT_EQ(column("左", "id=3"), "200");
  EXPECT_EQ(column("标题", "id=4"), "other");
  // "Add" is not "add": it overwrites too, and halves of the id go to even.
  EXPECT_EQ(save(withField(validForm(), "biaoti", "again"), Variant(3.5), "Add"), "Add_ok");
  EXPECT_EQ(column("标题", "id=4"), "again");
  EXPECT_EQ(rowCount(), "2");
}

TEST_F(ChartSaveTest, RefusalsRaiseAndStoreNothing) {
  inst.exec("INSERT INTO 图表 (id, 标题) VALUES (3, 'old')");
  // An id that names no row: there is no current row to set.
  EXPECT_EQ(errorNumberOf([&] { save(validForm(), Variant(9), "edit"); }), errc::kNoCurrentRecord);
  // A visitor has no store connection.
  GraphPage visitor(inst, visitorSession("wrong"), {}, validForm());
  Variant id(0), a("add");
  EXPECT_EQ(errorNumberOf([&] { visitor.graph().save(id, a); }), errc::kConnectionClosed);
  // A number field that passes the check but is no id.
  EXPECT_EQ(errorNumberOf([&] { save(validForm(), Variant("x"), "edit"); }), errc::kTypeMismatch);
  EXPECT_EQ(rowCount(), "1");
  EXPECT_EQ(column("标题"), "old");
}

// A child process saves charts one after another and reports each save that returned; it is
// killed in the middle. The store must pass its integrity check and hold every reported save.
TEST_F(ChartSaveTest, AKilledSaverLeavesAWholeStoreWithEveryAcknowledgedSave) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    for (int n = 0;; ++n) {
      std::string title = "chart " + std::to_string(n);
      if (save(withField(validForm(), "biaoti", title), Variant(), "add") != "add_ok") _exit(3);
      std::string line = title + "\n";
      if (write(fds[1], line.data(), line.size()) < 0) _exit(4);
    }
  }
  close(fds[1]);
  FILE* acks = fdopen(fds[0], "r");
  std::set<std::string> acknowledged;
  char line[64];
  while (acknowledged.size() < 200 && std::fgets(line, sizeof line, acks)) {
    acknowledged.insert(std::string(line, std::strlen(line) - 1));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  while (std::fgets(line, sizeof line, acks))
    acknowledged.insert(std::string(line, std::strlen(line) - 1));
  std::fclose(acks);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << WEXITSTATUS(status);

  EXPECT_EQ(inst.scalar("PRAGMA integrity_check"), "ok");
  ASSERT_GE(acknowledged.size(), 200u);
  for (const std::string& title : acknowledged) {
    EXPECT_EQ(inst.scalar("SELECT count(*) FROM 图表 WHERE 标题='" + title + "'"), "1") << title;
  }
}

}  // namespace
}  // namespace orvo
