// The demo installation's data source and sample charts, from assets/demo.sql and
// assets/demo_charts.sql.
#include "app/demo.h"

#include <stdlib.h>

#include <filesystem>

#include "app/installation.h"
#include "app/sqlite_file.h"
#include "assets/assets.h"
#include "store/chart_store.h"

namespace orvo {

std::string addDemoData(const std::string& folder) {
  return createDatabaseFile(folder + "/demo.db", std::string(assets::kDemoSql));
}

std::string addDemo(const std::string& folder) {
  if (std::string error = addDemoData(folder); !error.empty()) return error;
  return runOnDatabaseFile(folder + "/orvo.mdb", std::string(assets::kDemoChartsSql));
}

std::string addDemoOnServer(const std::string& folder, const std::string& store) {
  if (std::string error = addDemoData(folder); !error.empty()) return error;
  // The sample charts are written by the file store's own statements into a file store of
  // their own, then copied over like any store.
  std::string scratch = (std::filesystem::temp_directory_path() / "orvo-demo-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) return "cannot create a temporary folder";
  const std::string file = scratch + "/orvo.mdb";
  std::string error = createDatabaseFile(
      file, std::string(assets::kSchemaSql) + ";\n" + std::string(assets::kDemoChartsSql));
  size_t copied = 0;
  if (error.empty()) error = copyIntoServerStore(storeConnectionString(file), store, copied);
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return error;
}

}  // namespace orvo
