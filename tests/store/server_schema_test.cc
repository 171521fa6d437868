// The parts of a server store that need no server: which connection strings name one, and the
// schema files read as the statements they hold.
#include <gtest/gtest.h>

#include <string>

#include "assets/assets.h"
#include "store/server_store.h"

namespace orvo {
namespace {

TEST(ServerStore, ConnectionStringsOfAServer) {
  struct Case {
    const char* text;
    bool server;
  } cases[] = {
      {"Driver={PostgreSQL Unicode};Server=db;Database=charts", true},
      {"DSN=charts", true},
      {" driver = x ; uid = y ", true},
      {"provider=microsoft.jet.oledb.4.0; data source=/srv/orvo/orvo.mdb", false},
      {"provider=sqlite; data source=/tmp/x.db", false},
      {"provider=sqlite; driver=x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isServerStore(c.text), c.server) << c.text;
}

TEST(ServerStore, SchemaFilesSplitIntoWholeStatements) {
  for (std::string_view schema : {assets::kPostgresSchemaSql, assets::kMariadbSchemaSql}) {
    std::vector<std::string> statements = schemaStatements(schema);
    ASSERT_GE(statements.size(), 5u);
    EXPECT_TRUE(statements[0].starts_with("CREATE TABLE 图表 (")) << statements[0];
    for (const std::string& statement : statements) {
      EXPECT_FALSE(statement.starts_with("--")) << statement;
      EXPECT_TRUE(statement.ends_with(";\n")) << statement;
    }
  }
  // A function body keeps its own semicolons.
  std::vector<std::string> split = schemaStatements(
      "-- a comment\nCREATE FUNCTION f() AS $$\nBEGIN\n  x;\n  y;\nEND\n$$;\nSELECT 1;\n");
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0], "CREATE FUNCTION f() AS $$\nBEGIN\n  x;\n  y;\nEND\n$$;\n");
  EXPECT_EQ(split[1], "SELECT 1;\n");
}

}  // namespace
}  // namespace orvo
