// The benchmarks' installation and page batches (see bench_host.h).
#include "bench/bench_host.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "app/installation.h"
#include "platform/page_text_pool.h"

namespace orvo::bench {

// Creates a throwaway installation on disk and hands benchmarks in-memory pages with a Graph to
// draw on. The constructor makes the folder, installs into it and only then registers the Graph
// against it, filling the registry from which PageBatch builds its pages. PageBatch counts calls
// down and, at zero, finishes the current page before opening the next under the same session.
BenchInstallation::BenchInstallation(std::string_view markup) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  InstallResult result =
      createInstallation(folder_, randomPassword(), PasswordStorage::kPlain, markup);
  if (!result.ok) throw std::runtime_error(result.message);
  registerGraph(registry_, folder_);
}

BenchInstallation::~BenchInstallation() {
  // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void BenchInstallation::exec(const std::string& sql, const std::string& fileName) const {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file(fileName).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  char* message = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // The text is copied before the free and the close below, because sqlite3_errmsg points into the
  // connection's memory. A null handle means SQLite could not allocate one.
  std::string error = message ? message : (db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(fileName + ": " + error);
}

BenchInstallation& sharedInstallation() {
  static BenchInstallation installation;
  return installation;
}

BenchInstallation& svgInstallation() {
  static BenchInstallation installation("svg");
  return installation;
}

// A count below 1 becomes 1; starting from 0, the countdown would step to -1 and miss the zero
// test that changes pages.
PageBatch::PageBatch(const BenchInstallation& installation, int64_t callsPerPage)
    : installation_(installation), callsPerPage_(callsPerPage < 1 ? 1 : callsPerPage) {}

void PageBatch::startPage() {
  if (page_) {
    // The page's text goes back to the pool as the HTTP host hands it back once it has sent
    // the answer, so that the next page writes into kept memory, as the floor does.
    PageResult result = page_->finish();
    lastPageBytes_ = result.body.size();
    PageTextPool::process().giveBack(std::move(result.body));
    graph_.reset();
    page_.reset();
  }
  page_ = std::make_unique<Page>(installation_.registry(), std::make_shared<PageRequest>(),
                                 session_, std::make_shared<PageApplication>());
  graph_ = std::dynamic_pointer_cast<Graph>(page_->createObject(kGraphProgId).object());
  callsLeft_ = callsPerPage_;
}

Graph& PageBatch::nextCall() {
  // The count starts at 0, so the first call opens the first page. With one call per page, each
  // later call also pays for finishing the page before it.
  if (callsLeft_ == 0) startPage();
  --callsLeft_;
  return *graph_;
}

}  // namespace orvo::bench
