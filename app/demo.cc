// The demo installation's data source and sample charts, from assets/demo.sql and
// assets/demo_charts.sql.
#include "app/demo.h"

#include "app/sqlite_file.h"
#include "assets/assets.h"

namespace orvo {

std::string addDemo(const std::string& folder) {
  if (std::string error = createDatabaseFile(folder + "/demo.db", std::string(assets::kDemoSql));
      !error.empty()) {
    return error;
  }
  return runOnDatabaseFile(folder + "/orvo.mdb", std::string(assets::kDemoChartsSql));
}

}  // namespace orvo
