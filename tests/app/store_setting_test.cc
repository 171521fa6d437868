// What `init --store` and `copy-store` accept as the setting `store`: an ODBC string that the
// settings file (GBK, one line, at most 254 bytes, blanks and quotes at its edges dropped)
// gives back as it was written.
#include <gtest/gtest.h>

#include <string>

#include "app/installation.h"

namespace orvo {
namespace {

TEST(StoreSetting, OnlyStringsTheSettingsFileKeepsWhole) {
  const std::string ok = "Driver={PostgreSQL Unicode};Server=db;Database=图表库;UID=u;PWD={p;w}";
  struct Case {
    std::string text;
    bool accepted;
  } cases[] = {
      {ok, true},
      {"DSN=charts", true},
      {"provider=sqlite; data source=/srv/x.db", false},
      {"", false},
      {ok + "\nforbid=", false},
      {" " + ok, false},
      {ok + " ", false},
      {"\"" + ok, false},
      {ok + ";X=" + std::string(200, 'x'), false},
      {ok + ";X=\xF0\x9F\x98\x80", false},  // no GBK for it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storeSettingProblem(c.text).empty(), c.accepted) << c.text;
  }
}

}  // namespace
}  // namespace orvo
