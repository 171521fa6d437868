// What a chart page pays for following a store on a database server: telling the store's
// connection string for a server's and asking the version watch for the version as last read
// (the reading itself runs on the watch's thread, never on a page). bench/fleet.sh sets it
// beside the time of a whole chart page.
#include <optional>
#include <string>

#include "benchmark/benchmark.h"
#include "store/server_store.h"
#include "store/store_version.h"

namespace orvo::bench {
namespace {

void StoreVersionCheck(benchmark::State& state) {
  const std::string store =
      "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=127.0.0.1;Port=5432;"
      "Database=charts;UID=orvo;PWD={secret};BoolsAsChar=0";
  StoreVersionWatch watch([](const std::string&) { return std::optional<int64_t>(7); });
  for (auto _ : state) {
    bool server = isServerStore(store);
    std::optional<int64_t> version = watch.current(store);
    benchmark::DoNotOptimize(server);
    benchmark::DoNotOptimize(version);
  }
}
BENCHMARK(StoreVersionCheck);

}  // namespace
}  // namespace orvo::bench
