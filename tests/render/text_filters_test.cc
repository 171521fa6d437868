// The text helpers FormatSQL and FormatStr and the forbidden-word filter forbid: what they
// rewrite, that the caller's own variable sees the rewrite, and which statements the filter
// refuses with which message.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/graph.h"
#include "platform/page.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

struct RewriteCase {
  const char* input;
  const char* expected;
};

TEST(FormatSQL, HalvesSpaceRunsInOnePassAndDropsDoubleQuotes) {
  const RewriteCase cases[] = {
      {"a\"b", "ab"},  // joined across the quote
      {"select \"x\" from t", "select x from t"},
      {"a     b", "a   b"},  // five spaces become three
      {"a    b", "a  b"},    // four become two
      {"a   b", "a  b"},     // three become two
      {"a b", "a b"},
  };
  Graph graph("/x");
  for (const auto& c : cases) {
    Variant str(c.input);
    Variant result = graph.FormatSQL(str);
    EXPECT_EQ(result.str(), c.expected) << c.input;
    EXPECT_EQ(str.str(), c.expected) << "rewritten in place: " << c.input;
  }
}

TEST(FormatStr, EscapesScriptTagsBeforeDroppingLineFeedsAndQuotes) {
  const RewriteCase cases[] = {
      {"<%=title%>", "&lt;%=title%&gt;"},
      {"a\r\nb", "a\rb"},  // the carriage return stays
      {"<\n%", "<%"},      // escaping ran before the line feed went
      {"%\n>", "%>"},
      {"say \"hi\"", "say hi"},
      {"a  b", "a  b"},  // spaces are left alone
  };
  Graph graph("/x");
  for (const auto& c : cases) {
    Variant str(c.input);
    Variant result = graph.FormatStr(str);
    EXPECT_EQ(result.str(), c.expected) << c.input;
    EXPECT_EQ(str.str(), c.expected) << "rewritten in place: " << c.input;
  }
}

TEST(TextHelpers, NullPassesThroughUnchangedAndEmptyBecomesEmptyText) {
  Graph graph("/x");
  for (auto helper : {&Graph::FormatSQL, &Graph::FormatStr}) {
    Variant null = Variant::null();
    EXPECT_TRUE((graph.*helper)(null).isNull());
    EXPECT_TRUE(null.isNull());

    Variant empty;
    Variant result = (graph.*helper)(empty);
    ASSERT_TRUE(result.isString());
    EXPECT_EQ(result.str(), "");
  }
}

TEST(TextHelpers, LateBoundCallsRewriteTheCallersArgument) {
  Graph graph("/x");
  std::vector<Variant> args{Variant("a  \"b\"")};
  Variant result = callByName(graph, "formatsql", args);
  EXPECT_EQ(result.str(), "a b");
  EXPECT_EQ(args[0].str(), "a b");

  args = {Variant("<%x")};
  callByName(graph, "FORMATSTR", args);
  EXPECT_EQ(args[0].str(), "&lt;%x");
}

// A Graph bound to a page whose session holds a forbidden-word list (or none). The session
// already holds an administrator password, so the page start keeps its "forbid" value.
class ForbidPage {
 public:
  explicit ForbidPage(std::optional<std::string> list) {
    session_->set("System_pass", "x");
    if (list) session_->set("forbid", *list);
    registerGraph(registry_, dir_.path());
    page_ = std::make_unique<Page>(registry_, std::make_shared<MemRequest>(), session_,
                                   std::make_shared<MemApplication>());
    graph_ = std::dynamic_pointer_cast<Graph>(page_->createObject(kGraphProgId).object());
  }

  Graph& graph() { return *graph_; }
  std::string written() { return page_->finish().body; }

 private:
  testing::TempDir dir_;
  Registry registry_;
  std::shared_ptr<MemSession> session_ = std::make_shared<MemSession>();
  std::unique_ptr<Page> page_;
  std::shared_ptr<Graph> graph_;
};

std::string refusal(const std::string& list) {
  return " SQL语句权限错误,不允许执行如下语句 ! ( " + list + " ) ";
}

struct ForbidCase {
  std::optional<std::string> list;  // nullopt: no "forbid" entry in the session
  const char* statement;
  bool refused;
};

TEST(Forbid, RefusesAStatementHoldingAForbiddenWordFollowedByASpace) {
  const ForbidCase cases[] = {
      {std::nullopt, "drop table t", false},
      {"", "drop table t", false},
      // A trailing "," adds an empty word: any space refuses.
      {"drop,", "select 1 from t", true},
      {"drop,", "select*from(t)", false},
      {"Delete,drop", "DELETE FROM t", true},
      {"Delete,drop", "select * from t where a='drop'", false},
      {"Delete,drop", "select 1 from t where x='drop' ", false},
      {"Delete,drop", "select drop\nx", true},
      {"Delete,drop", "select drop\r\nx", true},
      {"Delete,drop", "select drop\xC3\xBFx", true},  // U+00FF counts as a space
      {"Delete,drop", "select \"drop\" x", true},     // quotes go before the test
      {"Delete,drop", "select drop\tx", false},
      {"Delete,drop", "select drop(x)", false},
      {"Delete,drop", "select 1;drop;", false},
      {"Delete,drop", "select drop", false},
      {"date", "update t set a=1", true},  // found inside a longer word
      // With ", " between the words the later words carry a leading space.
      {"delete, drop", "drop table t", false},
      {"delete, drop", "select 1; drop table t", true},
      {"Dröp", "DRÖP table t", true},  // Latin-1 letters lower-case too
      // A list changed on the same worker is read afresh: none of the earlier words stay.
      {"", "drop table t", false},
      {"table", "drop table t", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list.value_or("<none>")) + " | " + c.statement);
    ForbidPage page(c.list);
    Variant str(c.statement);
    Variant result = page.graph().forbid(str);
    ASSERT_EQ(result.type(), VarType::Integer);
    EXPECT_EQ(result.integer(), c.refused ? 1 : 0);
    EXPECT_EQ(page.written(), c.refused ? refusal(*c.list) : "");
  }
}

TEST(Forbid, MessageShowsTheWholeListAsConfigured) {
  ForbidPage page("Delete,drop");
  Variant str("drop table t");
  EXPECT_EQ(page.graph().forbid(str).integer(), 1);
  EXPECT_EQ(page.written(), " SQL语句权限错误,不允许执行如下语句 ! ( Delete,drop ) ");
}

TEST(Forbid, RewritesTheArgumentInPlace) {
  ForbidPage page("");
  // Space runs are halved before line breaks become spaces, so CR LF leaves two.
  Variant str("a\r\nb\xC3\xBF\"c\"  d");
  page.graph().forbid(str);
  EXPECT_EQ(str.str(), "a  b c d");

  std::vector<Variant> args{Variant("x\ny")};
  Variant result = callByName(page.graph(), "forbid", args);
  EXPECT_EQ(args[0].str(), "x y");
  EXPECT_EQ(result.integer(), 0);
}

TEST(Forbid, NullPassesUnchangedAndIsNotRefused) {
  ForbidPage page(",");
  Variant str = Variant::null();
  EXPECT_EQ(page.graph().forbid(str).integer(), 0);
  EXPECT_TRUE(str.isNull());
  EXPECT_EQ(page.written(), "");
}

}  // namespace
}  // namespace orvo
