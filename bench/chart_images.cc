// Chart image benchmarks: the SVG and PNG routes on the shared installation.
#include "bench/chart_images.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "benchmark/benchmark.h"
#include "bench/bench_host.h"
#include "bench/tu_fixture.h"
#include "images/chart_image.h"
#include "platform/page.h"

namespace orvo::bench {

namespace {

// Times whole image pages, SVG and PNG, for the same stored bar charts and compares the two. Each
// run builds a new page with its own request, session and application over one shared registry.
// Registration and the ratios both take their row counts from this array, so the names looked up
// afterwards match those that ran.
constexpr int32_t kImageRows[] = {10, 1000};

const Registry& imageRegistry() {
  // Built on the first call only, so registration is not repeated for every page.
  static const Registry registry = [] {
    Registry r;
    registerChartImage(r, sharedInstallation().folder());
    return r;
  }();
  return registry;
}

// One page of the image route `method` ("svg", "png") for the bar chart of `rows` rows.
PageResult runImagePage(const std::string& method, int32_t rows) {
  const StoredChart& chart = storedBarChart(rows);
  KeyValues query{{"id_tu", std::to_string(chart.id)}, {"time1", "2008-1-5"},
                  {"time2", "2008-1-5"}};
  Page page(imageRegistry(), std::make_shared<PageRequest>(std::move(query)),
            std::make_shared<PageSession>(), std::make_shared<PageApplication>());
  return page.run({"/chart", std::string(kChartImageProgId), method,
                   {"id_tu", "time1", "time2", "str1", "str2", "int1", "int2"}});
}

void imageBenchmark(benchmark::State& state, const char* method) {
  const auto rows = static_cast<int32_t>(state.range(0));
  // This untimed page triggers the lazy setup of registry and chart before the loop, and stops the
  // benchmark if drawing fails, so an error page is not timed as an image.
  PageResult first = runImagePage(method, rows);
  if (first.status != 200 || first.error) {
    state.SkipWithError(("the image did not draw: " + first.body).c_str());
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    PageResult r = runImagePage(method, rows);
    bytes = r.body.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Must give the name under which the benchmark library reports a run with one argument, such as
// "chart_png/10"; under another name the ratio finds no median and is not printed.
std::string at(const char* name, int32_t rows) {
  return std::string(name) + "/" + std::to_string(rows);
}

}  // namespace

void registerImageBenchmarks() {
  // The benchmark keeps the bare pointer until it runs, which works because string literals live
  // as long as the program.
  for (const char* method : {"svg", "png"}) {
    const std::string name = std::string("chart_") + method;
    auto* b = benchmark::RegisterBenchmark(name.c_str(), imageBenchmark, method);
    for (int32_t n : kImageRows) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
  }
}

void addImageRatios(std::vector<Ratio>& out) {
  for (int32_t n : kImageRows) {
    std::optional<double> target;
    // At 10 rows the PNG may take up to 3 times the SVG's CPU time; the 1000-row ratio is only
    // informative.
    if (n == 10) target = 3;
    out.push_back({"chart PNG / its SVG at " + std::to_string(n) + " rows",
                   {at("chart_png", n)},
                   {at("chart_svg", n)},
                   target});
  }
}

}  // namespace orvo::bench
