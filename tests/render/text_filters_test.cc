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
#include "render/forbidden_words.h"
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
    page_ = std::make_unique<Page>(registry_, std::make_shared<PageRequest>(), session_,
                                   std::make_shared<PageApplication>());
    graph_ = std::dynamic_pointer_cast<Graph>(page_->createObject(kGraphProgId).object());
  }

  Graph& graph() { return *graph_; }
  std::string written() { return page_->finish().body; }

 private:
  testing::TempDir dir_;
  Registry registry_;
  std::shared_ptr<PageSession> session_ = std::make_shared<PageSession>();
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
      // A tab, a bracket, ";" and the end of the text separate a word as a blank does.
      {"Delete,drop", "select drop\tx", true},
      {"Delete,drop", "select drop(x)", true},
      {"Delete,drop", "select 1;drop;", true},
      {"Delete,drop", "select drop", true},
      {"date", "update t set a=1", true},  // found inside a longer word
      // With ", " between the words the later words carry a leading space, which only the
      // word-followed-by-a-blank test needs; between separators the word itself is found.
      {"delete, drop", "drop table t", true},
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

TEST(Forbid, RefusesAWordBetweenCharactersThatCannotBelongToAName) {
  const std::string list = "Delete,drop,update,insert,replace";
  const struct {
    const char* statement;
    bool refused;
  } cases[] = {
      {"/**/DeLeTe/**/from t", true},
      {"\ndelete\tfrom t", true},
      {"DELETE", true},  // start and end of the text
      {"select 1 from t --\ndrop", true},
      {"select * from [drop]", true},
      {"select * from `Drop`", true},
      {"select a,drop from t", true},
      {"select 1+update", true},
      {"select x from t where a=(insert)", true},
      {"select 1;replace", true},
      {"select 1\f\vdrop\x01", true},
      {"select 1 /*!50000DELETE from t*/", true},  // runs as a statement of its own
      {"select 1 /*M!100000drop table t*/", true},
      // Inside a text literal only the quote does not separate: the other separators do, and
      // a blank after the word refuses as it always has.
      {"select a from t where a = 'x/drop/y'", true},
      {"select a from t where a = 'drop it'", true},
      {"select a from t where a='drop'", false},
      {"select 'delete' as v", false},
      // Parts of longer names.
      {"select updated_at, deleted_flag from t", false},
      {"select dropped, undelete, insert_time, $drop, drop$ from t", false},
      {"select a from t2update", false},
      {"select 数据drop, drop数据 from t", false},  // non-ASCII letters belong to names
      {"select 12drop+1 as v", false},              // digits too, unless an executable comment's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ForbidPage page(list);
    Variant str(c.statement);
    EXPECT_EQ(page.graph().forbid(str).integer(), c.refused ? 1 : 0);
    EXPECT_EQ(page.written(), c.refused ? refusal(list) : "");
  }
}

TEST(Forbid, AWordThatEndsInASeparatorNeedsNoneOnThatSide) {
  const struct {
    const char* list;
    const char* statement;
    bool refused;
  } cases[] = {
      {"--", "select 1 --x", true},
      {"into(", "select a into(b)", true},
      {"(select", "select x from t where a in(select 1)", true},
      {"into(", "select a intox(b)", false},
      {",", "select a,b from t", true},  // a lone "," piece: the classic test finds " "
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " | " + c.statement);
    ForbidPage page(std::string(c.list));
    Variant str(c.statement);
    EXPECT_EQ(page.graph().forbid(str).integer(), c.refused ? 1 : 0);
  }
}

TEST(ForbiddenWords, AListThatForbidsAWritingWordMakesStatementsReadOnly) {
  const struct {
    const char* list;
    bool writing;
  } cases[] = {
      {"delete,drop,update,insert,alter,create,exec,truncate", true},
      {"", false},
      {",", false},
      {"select,union", false},
      {"updated,dropped", false},
      {"x, Replace ", true},  // blanks around a word and its case do not matter
      {"MERGE", true},
      {"pragma", true},
      {"into,vacuum", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forbidsWriting(c.list), c.writing) << c.list;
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
