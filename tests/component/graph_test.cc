// The component object: creation by identifier, page binding, release at the page end and
// its late-bound method table.
#include "component/graph.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/page.h"
#include "platform/text.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

// Runs the component object both ways it can come to life. The fixture registers the graph class
// for a temporary folder, builds pages around one session and asks a page for the object by its
// identifier, so the first tests see what creation and finish() do to the object's public fields.
// The remaining tests construct the object directly on a folder text, with no page, to look at its
// state before binding and at its method table.
class GraphPage : public ::testing::Test {
 protected:
  GraphPage() { registerGraph(registry, dir.path()); }

  std::unique_ptr<Page> newPage() {
    return std::make_unique<Page>(registry, std::make_shared<PageRequest>(), session,
                                  std::make_shared<PageApplication>());
  }
  // The cast gives null when the page hands out an object of another type, which is why a caller
  // asserts on the result before using it.
  std::shared_ptr<Graph> create(Page& page) {
    return std::dynamic_pointer_cast<Graph>(page.createObject("orvo_graph.graph").object());
  }

  testing::TempDir dir;
  Registry registry;
  std::shared_ptr<PageSession> session = std::make_shared<PageSession>();
};

TEST_F(GraphPage, CreationBindsTheObjectToThePage) {
  // Written before the object is created, because the session values checked at the end must be
  // there without any further call. The text goes to disk as GBK, section name included.
  dir.write("system.ini", utf8ToGbk("[配置信息]\nSystem_pass=pw\nforbid=drop\n"));
  auto page = newPage();
  auto graph = create(*page);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->ScriptingContext, page->context());
  EXPECT_EQ(graph->Request, page->context()->request());
  EXPECT_EQ(graph->Response, page->context()->response());
  EXPECT_EQ(graph->Session, page->context()->session());
  EXPECT_EQ(graph->Server, page->context()->server());
  EXPECT_EQ(graph->Application, page->context()->application());
  EXPECT_EQ(graph->storePath, dir.path() + "/orvo.mdb");
  EXPECT_EQ(graph->versionText, "1.0");
  EXPECT_EQ(session->get("system_pass").str(), "pw");
  EXPECT_EQ(session->get("forbid").str(), "drop");
}

TEST_F(GraphPage, PageEndReleasesEverythingEvenWhenNothingWasUsed) {
  auto page = newPage();
  auto graph = create(*page);
  // Gives the page end an open field to clear; without it the null check on rs below would hold
  // trivially.
  graph->rs = std::make_shared<Recordset>();
  PageResult result = page->finish();
  EXPECT_FALSE(result.error);
  EXPECT_EQ(graph->ScriptingContext, nullptr);
  EXPECT_EQ(graph->Response, nullptr);
  EXPECT_EQ(graph->Session, nullptr);
  EXPECT_EQ(graph->rs, nullptr);
  EXPECT_EQ(graph->storeConn, nullptr);
  EXPECT_EQ(graph->storePath, "");
  EXPECT_EQ(graph->versionText, "");
}

TEST(GraphObject, StorePathDropsATrailingSeparatorOfTheFolder) {
  Graph graph("/web/bin/");
  EXPECT_EQ(graph.folder(), "/web/bin");
}

TEST(GraphObject, MethodsBeforeBindingFailAsUnsetObjects) {
  Graph graph("/web/bin");
  try {
    graph.response();
    FAIL();
  } catch (const ScriptError& e) {
    // 91 is the script engine's number for an object variable that is not set.
    EXPECT_EQ(e.number(), 91);
  }
}

TEST(GraphObject, ListsTheInterfaceInOrder) {
  Graph graph("/x");
  const char* expected[] = {
      "OnStartPage", "OnEndPage", "copyright", "GetConn",   "save",   "index",
      "SayHello1",   "tu",        "makeColor", "table1",    "table2", "table3",
      "field",       "del",       "FormatSQL", "FormatStr", "forbid", "copyright_tishi"};
  auto methods = graph.methods();
  // Must stop the test on a mismatch, since the loop indexes expected by the size of methods.
  ASSERT_EQ(methods.size(), std::size(expected));
  for (size_t i = 0; i < methods.size(); ++i) {
    EXPECT_EQ(methods[i].name, expected[i]);
    EXPECT_TRUE(methods[i].call) << methods[i].name << " is listed but not wired";
  }
  // The table lists "tu", so finding it as "TU" also shows that the lookup ignores case, as script
  // callers expect.
  const auto& tu = methods[findMethod(graph, "TU")].params;
  ASSERT_EQ(tu.size(), 7u);
  EXPECT_EQ(tu[0].type, ParamType::Int16);
  for (size_t i = 1; i <= 4; ++i) EXPECT_EQ(tu[i].type, ParamType::Text);
  EXPECT_EQ(tu[5].type, ParamType::Int32);
  EXPECT_EQ(tu[6].type, ParamType::Int32);
  EXPECT_FALSE(methods[findMethod(graph, "makeColor")].params[0].byRef)
      << "makeColor takes its length by value";
}

}  // namespace
}  // namespace orvo
