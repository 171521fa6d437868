// The store operations of the component on a real installation: the administrator's
// connection, deleting by id and the list of ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/error.h"
#include "tests/support/installation.h"
#include "tests/support/script_errors.h"

namespace orvo {
namespace {

using testing::errorNumberOf;
using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;

// Each test builds its own installation, puts rows straight into the store with SQL, then drives a
// Graph through a GraphPage whose session decides whether the caller is the administrator. Results
// are checked from both sides: what the page wrote or raised, and which ids the store still holds.
class StoreTest : public ::testing::Test {
 protected:
  void addCharts(std::initializer_list<int> ids) {
    for (int id : ids) {
      inst.exec("INSERT INTO 图表 (id, 标题) VALUES (" + std::to_string(id) + ", 'c')");
    }
  }
  // With no rows group_concat gives NULL, which scalar turns into "".
  std::string ids() { return inst.scalar("SELECT group_concat(id, ',') FROM 图表"); }
  Installation inst;
};

TEST_F(StoreTest, GetConnOpensTheStoreOnlyForTheAdministrator) {
  GraphPage admin(inst, visitorSession(inst.password()));
  Variant conn = admin.graph().GetConn();
  auto connection = std::dynamic_pointer_cast<Connection>(conn.object());
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(connection->isOpen());
  EXPECT_EQ(connection, admin.graph().storeConn);
  EXPECT_EQ(connection->cursorLocation(), 3);
  // Holding `connection` keeps the first object alive, so the second cannot reuse its address and
  // compare equal by chance.
  EXPECT_NE(admin.graph().GetConn().object(), connection) << "every call opens a fresh one";

  // "" leaves the session without a "pass" entry; "secret-pw1" differs from the installation's
  // password only in case, so the match must be case-sensitive.
  for (const char* entered : {"", "secret-pw1"}) {
    GraphPage visitor(inst, visitorSession(entered));
    EXPECT_EQ(visitor.graph().GetConn().object(), nullptr);
    EXPECT_EQ(visitor.graph().storeConn, nullptr);
  }
}

// The session has no password either, so absent against empty must not count as a login.
TEST_F(StoreTest, GetConnRefusesEveryoneWhenThePasswordIsEmpty) {
  inst.dir().write("system.ini", "[x]\n");  // no password configured
  GraphPage page(inst, visitorSession());
  EXPECT_EQ(page.graph().GetConn().object(), nullptr);
}

TEST_F(StoreTest, DelConvertsTheIdWithHalvesToEven) {
  // 2.5 goes to 2 and 3.5 to 4; an empty id or one without a row deletes nothing and raises
  // nothing, and blanks around a number are ignored.
  struct Case {
    const char* id;
    const char* remaining;
  } cases[] = {
      {"2.5", "1,3,4"}, {"3.5", "1,2,3"}, {"", "1,2,3,4"}, {"9", "1,2,3,4"}, {" 1 ", "2,3,4"},
  };
  for (const auto& c : cases) {
    inst.exec("DELETE FROM 图表");
    addCharts({1, 2, 3, 4});
    GraphPage page(inst, visitorSession(inst.password()), {{"id", c.id}});
    page.graph().del();
    EXPECT_EQ(page.finish(), "") << c.id;
    EXPECT_EQ(ids(), c.remaining) << c.id;
    EXPECT_FALSE(page.graph().storeConn && page.graph().storeConn->isOpen());
  }
}

// A visitor gets a message on the page, while a bad id raises an error. The last check covers both
// attempts: visitor's id 1 exists, so only the missing permission protects it.
TEST_F(StoreTest, DelRefusesVisitorsAndNonNumericIds) {
  addCharts({1, 2});
  GraphPage visitor(inst, visitorSession("wrong"), {{"id", "1"}});
  visitor.graph().del();
  EXPECT_EQ(visitor.finish(), "失败，没有权限！");

  GraphPage admin(inst, visitorSession(inst.password()), {{"id", "1 or 1=1"}});
  EXPECT_EQ(errorNumberOf([&] { admin.graph().del(); }), errc::kTypeMismatch);
  EXPECT_EQ(ids(), "1,2");
}

TEST_F(StoreTest, SayHello1ListsTheIdsEachFollowedByAComma) {
  // This page must run before addCharts, while the table is still empty.
  GraphPage empty(inst, visitorSession(inst.password()));
  empty.graph().SayHello1();
  EXPECT_EQ(empty.finish(), "");

  addCharts({3, 7, 9});
  GraphPage admin(inst, visitorSession(inst.password()));
  admin.graph().SayHello1();
  EXPECT_FALSE(admin.graph().storeConn->isOpen());
  EXPECT_EQ(admin.finish(), "3,7,9,");
}

// Unlike del, SayHello1 writes no refusal: GetConn leaves the visitor without a connection, and
// using it raises the error.
TEST_F(StoreTest, SayHello1FailsForAVisitorThroughTheMissingConnection) {
  addCharts({3});
  GraphPage visitor(inst, visitorSession());
  EXPECT_EQ(errorNumberOf([&] { visitor.graph().SayHello1(); }), errc::kConnectionClosed);
  EXPECT_EQ(visitor.finish(), "");
}

TEST_F(StoreTest, MissingStoreFileIsAnErrorAndStaysMissing) {
  std::filesystem::remove(inst.storePath());
  GraphPage admin(inst, visitorSession(inst.password()));
  EXPECT_NE(errorNumberOf([&] { admin.graph().GetConn(); }), 0);
  // SQLite can create a missing file on open, which would pass off an empty store as the lost one.
  EXPECT_FALSE(std::filesystem::exists(inst.storePath()));
}

}  // namespace
}  // namespace orvo
