// The database servers of the server tests, started once per test program on first use and
// stopped when it exits, and a test fixture over each of them that skips with the reason
// when a server cannot be run here.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/test_servers.h"

namespace orvo::testing {

inline constexpr char kPostgres[] = "PostgreSQL";
inline constexpr char kMariadb[] = "MariaDB";
// PostgreSQL configured with standard_conforming_strings=off: a backslash in '...' escapes.
inline constexpr char kPostgresBackslash[] = "PostgreSQLBackslashStrings";

// The running server of that name (one of the three above), or nullptr with the reason in
// `whyNot`. A server that failed to start is not tried again.
inline DatabaseServer* sharedServer(const std::string& name, std::string& whyNot) {
  struct Started {
    std::unique_ptr<DatabaseServer> server;
    std::string whyNot;
  };
  static std::map<std::string, Started> servers;  // stopped when the program exits
  auto it = servers.find(name);
  if (it == servers.end()) {
    Started started;
    if (name == kPostgres) started.server = PostgresServer::start(started.whyNot);
    if (name == kMariadb) started.server = MariadbServer::start(started.whyNot);
    if (name == kPostgresBackslash) {
      started.server = PostgresServer::start(started.whyNot, {"standard_conforming_strings=off"});
    }
    it = servers.emplace(name, std::move(started)).first;
  }
  whyNot = it->second.whyNot;
  return it->second.server.get();
}

// A test on the server its parameter names.
class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string whyNot;
    server_ = sharedServer(GetParam(), whyNot);
    if (!server_) GTEST_SKIP() << GetParam() << " tests skipped: " << whyNot;
  }

  // Runs a fixture script on the server; fails the test when it fails.
  void serverSql(const std::string& script) const {
    std::string out = server_->sql(script);
    ASSERT_EQ(std::string::npos, out.find(" failed: ")) << out;
  }

  bool isPostgres() const { return GetParam() == kPostgres || GetParam() == kPostgresBackslash; }

  DatabaseServer* server_ = nullptr;
};

inline std::string serverName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace orvo::testing

// Runs the tests of `suite` once per server.
#define ORVO_ON_EACH_SERVER(suite)                                                            \
  INSTANTIATE_TEST_SUITE_P(Servers, suite,                                                    \
                           ::testing::Values(std::string(::orvo::testing::kPostgres),         \
                                             std::string(::orvo::testing::kMariadb)),         \
                           ::orvo::testing::serverName)
