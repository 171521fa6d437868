// The host side of the rendering benchmarks: a real installation in a temporary folder (store,
// settings, SQLite data sources) and batches of in-memory pages with a bound Graph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "component/graph.h"
#include "platform/dispatch.h"
#include "platform/page.h"
#include "platform/page_objects.h"

namespace orvo::bench {

// A fresh installation (orvo.mdb from the schema, system.ini) in a temporary folder that is
// removed with everything in it when the object goes. Its charts are drawn in VML, or in the
// markup `markup` of its system.ini when given ("svg").
class BenchInstallation {
 public:
  explicit BenchInstallation(std::string_view markup = {});
  ~BenchInstallation();
  BenchInstallation(const BenchInstallation&) = delete;
  BenchInstallation& operator=(const BenchInstallation&) = delete;

  const std::string& folder() const { return folder_; }
  std::string file(const std::string& name) const { return folder_ + "/" + name; }
  const Registry& registry() const { return registry_; }

  // Runs fixture SQL on a SQLite file of the installation (created when missing); throws
  // std::runtime_error with the engine's message on failure.
  void exec(const std::string& sql, const std::string& fileName = "orvo.mdb") const;

 private:
  std::string folder_;
  Registry registry_;
};

// The one installation all benchmarks of a run share, created on first use (VML).
BenchInstallation& sharedInstallation();
// The same for the SVG benchmarks: an installation with markup=svg.
BenchInstallation& svgInstallation();

// Pages of one visitor, each with a Graph bound to it, used for `callsPerPage` calls before
// the page is finished and a new one starts. Keeping several calls on one page spreads the
// cost of a page over the calls while the page's buffer stays bounded. A finished page's text
// goes back to the process's page-text pool, as the HTTP host hands an answer's text back once
// it is sent, so that the next page writes into memory already mapped.
class PageBatch {
 public:
  PageBatch(const BenchInstallation& installation, int64_t callsPerPage);

  // The Graph of the current page, for one more call; starts a new page when the current one
  // has had its share of calls.
  Graph& nextCall();
  // Size in bytes of the output of the last finished page (0 before the first one).
  size_t lastPageBytes() const { return lastPageBytes_; }

 private:
  void startPage();

  const BenchInstallation& installation_;
  const int64_t callsPerPage_;
  int64_t callsLeft_ = 0;
  std::shared_ptr<PageSession> session_ = std::make_shared<PageSession>();
  std::unique_ptr<Page> page_;
  std::shared_ptr<Graph> graph_;
  size_t lastPageBytes_ = 0;
};

// What one page with a fresh Graph writes when `draw` runs on it (setup, not timed).
template <typename Draw>
std::string pageOutput(const BenchInstallation& installation, Draw draw) {
  Page page(installation.registry(), std::make_shared<PageRequest>(),
            std::make_shared<PageSession>(), std::make_shared<PageApplication>());
  auto graph = std::dynamic_pointer_cast<Graph>(page.createObject(kGraphProgId).object());
  draw(*graph);
  return page.finish().body;
}

}  // namespace orvo::bench
