// A real installation in a temporary folder (store from the built-in schema, settings file
// in GBK) and pages of the in-memory host that bind a Graph to it.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/installation.h"
#include "component/graph.h"
#include "platform/page.h"
#include "tests/support/temp_dir.h"

namespace orvo::testing {

class Installation {
 public:
  explicit Installation(std::string password = "Secret-Pw1") : password_(std::move(password)) {
    InstallResult r = createInstallation(dir_.path(), password_, PasswordStorage::kPlain);
    if (!r.ok) throw std::runtime_error(r.message);
    registerGraph(registry_, dir_.path());
  }

  const std::string& folder() const { return dir_.path(); }
  const std::string& password() const { return password_; }
  std::string storePath() const { return dir_.file("orvo.mdb"); }
  const TempDir& dir() const { return dir_; }
  const Registry& registry() const { return registry_; }

  // Runs SQL on a SQLite file of the installation directly (fixture data, not under test).
  void exec(const std::string& sql, const std::string& file = "orvo.mdb") const {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dir_.file(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(error);
  }

  // The first column of the first row of a query on the store, as text ("" for none).
  std::string scalar(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
  }

 private:
  TempDir dir_;
  std::string password_;
  Registry registry_;
};

// One page of a visitor: a Graph bound to it, the visitor's session kept by the caller.
class GraphPage {
 public:
  GraphPage(const Installation& inst, std::shared_ptr<PageSession> session, KeyValues query = {},
            KeyValues form = {}, KeyValues serverVariables = {})
      : page_(inst.registry(),
              std::make_shared<PageRequest>(std::move(query), std::move(form),
                                           std::move(serverVariables)),
              std::move(session), std::make_shared<PageApplication>()) {
    graph_ = std::dynamic_pointer_cast<Graph>(page_.createObject(kGraphProgId).object());
  }

  Graph& graph() { return *graph_; }
  std::shared_ptr<Graph> graphPtr() { return graph_; }
  // Ends the page and returns everything it wrote.
  std::string finish() { return page_.finish().body; }
  // Ends the page and returns all of its result (body, error, log lines).
  PageResult finishWhole() { return page_.finish(); }

 private:
  Page page_;
  std::shared_ptr<Graph> graph_;
};

// A session of a visitor; logged in when `password` is the installation's.
inline std::shared_ptr<PageSession> visitorSession(const std::string& enteredPassword = "") {
  auto session = std::make_shared<PageSession>();
  if (!enteredPassword.empty()) session->set("pass", enteredPassword);
  return session;
}

}  // namespace orvo::testing
