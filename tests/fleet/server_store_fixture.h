// An installation whose chart store is on a throwaway database server: a database of its own
// per test on the shared server (tests/servers/server_fixture.h), made ready with the store's
// schema, and the installation's settings naming it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/installation.h"
#include "app/settings_file.h"
#include "tests/servers/server_fixture.h"
#include "tests/support/command_run.h"
#include "tests/support/installation.h"

namespace orvo::testing {

// A new empty database on `server`; its name.
inline std::string freshDatabase(DatabaseServer& server, bool isPostgres) {
  static std::atomic<int> made{0};
  std::string name = "store" + std::to_string(++made);
  const std::string out =
      server.sql(isPostgres ? "create database " + name
                            : "create database " + name + " character set utf8mb4");
  if (out.find(" failed: ") != std::string::npos) ADD_FAILURE() << out;
  return name;
}

// Sets the key `store` of the installation's settings file.
inline void nameStore(const Installation& inst, const std::string& store) {
  const std::string path = inst.dir().file("system.ini");
  ASSERT_EQ(replaceFile(path, withSettingValue(readFile(path), "store", store)), "");
}

class ServerStoreTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;
    database = freshDatabase(*server_, isPostgres());
    store = server_->connectionString(database, kServerPassword);
    bool created = false;
    ASSERT_EQ(prepareStoreOnServer(store, created), "");
    ASSERT_TRUE(created);
    nameStore(inst, store);
  }

  // A statement's output on the test's database, through the server's own client.
  std::string onStore(const std::string& sql) const {
    return trimmed(server_->sqlOnDatabase(sql, database));
  }
  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  Installation inst;
  std::string database;
  std::string store;
};

}  // namespace orvo::testing
