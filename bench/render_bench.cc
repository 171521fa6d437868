// render_bench: the cost of drawing charts. Times the bar, line and pie renderers for 10 to
// 10,000 rows against the floor of writing the same bytes with std::to_chars, and the chart
// driver tu end to end, for a returning and for a new visitor, against the same two
// statements on kept-open, kept-prepared SQLite plus the renderer; then prints the ratios and
// whether each target is met; and tu over PostgreSQL with and without pooled connections
// against tu over SQLite; and every renderer's chart drawn in SVG against VML. Every chart is
// drawn on a page of its own. The renderers' targets are measured side by side with their
// baselines (paired_ratio.h); --heap chooses the heap model (heap_state.h). A page is measured
// as the server runs it: its text is handed back to the page-text pool when the page is
// finished (bench_host.h), as the HTTP host hands it back once sent, so in both heap models
// the page and its floor write into kept memory.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_host.h"
#include "bench/chart_calls.h"
#include "bench/chart_images.h"
#include "bench/heap_state.h"
#include "bench/markup_numbers.h"
#include "bench/paired_ratio.h"
#include "bench/ratio_report.h"
#include "bench/same_bytes_floor.h"
#include "bench/server_charts.h"
#include "bench/tu_fixture.h"
#include "benchmark/benchmark.h"
#include "platform/page_text_pool.h"

namespace orvo::bench {
namespace {

const std::vector<int32_t> kRendererRows = {10, 100, 1000, 10000};
const std::vector<int32_t> kDriverRows = {10, 1000, 10000};
const std::vector<int32_t> kServerRows = {10};
// The row counts the floors are checked against the plain way of writing them at.
const std::vector<int32_t> kFloorRows = {1000, 10000};

// A renderer under test: its benchmark name and the call for a chart of n rows.
struct Renderer {
  std::string name;  // "table1", "table3_B"
  ChartCall (*callFor)(int32_t rows);
};

ChartCall pieLegendCall(int32_t rows) { return pieChartCall(rows, "A"); }
ChartCall pieLeaderCall(int32_t rows) { return pieChartCall(rows, "B"); }

const std::vector<Renderer>& renderers() {
  static const std::vector<Renderer> all = {{"table1", barChartCall},
                                            {"table2", lineChartCall},
                                            {"table3_A", pieLegendCall},
                                            {"table3_B", pieLeaderCall}};
  return all;
}

// One chart per page: each call starts from a new page, as a visitor's request does.
constexpr int64_t kCallsPerPage = 1;

// The renderer's call for n rows and the same-bytes floors of its VML and its SVG page, built
// once.
struct PreparedChart {
  ChartCall call;
  std::shared_ptr<SameBytesFloor> floor;
  std::shared_ptr<SameBytesFloor> svgFloor;
};

// The SVG page of `call`; throws when it holds no chart.
std::string svgPage(const ChartCall& call) {
  std::string page = pageOutput(svgInstallation(), call);
  if (page.find("</svg>") == std::string::npos) {
    throw std::runtime_error("drew no SVG: " + page.substr(0, 200));
  }
  return page;
}

const PreparedChart& prepared(const Renderer& renderer, int32_t rows) {
  static std::map<std::pair<std::string, int32_t>, PreparedChart> cache;
  auto key = std::make_pair(renderer.name, rows);
  auto it = cache.find(key);
  if (it == cache.end()) {
    ChartCall call = renderer.callFor(rows);
    const std::string vml = pageOutput(sharedInstallation(), call);
    auto floor = std::make_shared<SameBytesFloor>(vml, writtenNumberSpans(vml));
    const std::string svg = svgPage(call);
    auto svgFloor = std::make_shared<SameBytesFloor>(svg, svgNumberSpans(svg));
    it = cache.emplace(key, PreparedChart{std::move(call), std::move(floor), std::move(svgFloor)})
             .first;
  }
  return it->second;
}

// The prepared chart, or nothing when drawing it fails (the benchmark is skipped with the
// renderer's error: an error in setup must not pass for a fast run).
const PreparedChart* preparedOrSkip(benchmark::State& state, const Renderer& renderer,
                                    int32_t rows) {
  try {
    return &prepared(renderer, rows);
  } catch (const std::exception& e) {
    state.SkipWithError((renderer.name + " failed: " + e.what()).c_str());
    return nullptr;
  }
}

void renderBenchmark(benchmark::State& state, const Renderer* renderer) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const PreparedChart* chart = preparedOrSkip(state, *renderer, rows);
  if (!chart) return;
  PageBatch pages(sharedInstallation(), kCallsPerPage);
  for (auto _ : state) chart->call(pages.nextCall());
  state.counters["bytes"] = static_cast<double>(chart->floor->output().size());
}

// The same chart drawn in SVG: an installation whose setting says svg, pages as for VML.
void svgRenderBenchmark(benchmark::State& state, const Renderer* renderer) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const ChartCall call = renderer->callFor(rows);
  try {
    const std::string page = pageOutput(svgInstallation(), call);
    if (page.find("</svg>") == std::string::npos) {
      state.SkipWithError((renderer->name + " drew no SVG: " + page.substr(0, 200)).c_str());
      return;
    }
  } catch (const std::exception& e) {
    state.SkipWithError((renderer->name + " failed in SVG: " + e.what()).c_str());
    return;
  }
  PageBatch pages(svgInstallation(), kCallsPerPage);
  for (auto _ : state) call(pages.nextCall());
}

// The same bytes as the renderer's page, written with std::to_chars into a reused buffer.
void sameBytesFloorBenchmark(benchmark::State& state, const Renderer* renderer) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const PreparedChart* chart = preparedOrSkip(state, *renderer, rows);
  if (!chart) return;
  for (auto _ : state) chart->floor->call();
  state.counters["numbers"] = static_cast<double>(chart->floor->numberCount());
}

// The same for the renderer's SVG page.
void svgSameBytesFloorBenchmark(benchmark::State& state, const Renderer* renderer) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const PreparedChart* chart = preparedOrSkip(state, *renderer, rows);
  if (!chart) return;
  for (auto _ : state) chart->svgFloor->call();
  state.counters["numbers"] = static_cast<double>(chart->svgFloor->numberCount());
  state.counters["bytes"] = static_cast<double>(chart->svgFloor->output().size());
}

// The renderer's calls on pages of their own, `block` to a block (see paired_ratio.h).
PairedSide rendererSide(const BenchInstallation& installation, const ChartCall& call,
                        int64_t block) {
  auto pages = std::make_shared<PageBatch>(installation, kCallsPerPage);
  return {[pages, call] { call(pages->nextCall()); }, block};
}

// Calls of a chart of `rows` rows to a block: a block takes a few milliseconds.
int64_t blockFor(int32_t rows) { return std::max<int64_t>(1, 2000 / rows); }

// Which page a renderer is measured on beside its same-bytes floor: VML, SVG, or SVG beside its
// floor written into new memory for every call, as the page's text was before the host handed
// it back for the next page (informative: what the kept memory saves).
enum class FloorPage { kVml, kSvg, kSvgNewMemory };

// The renderer on `page` and that page's same-bytes floor side by side.
void pairedFloor(benchmark::State& state, const Renderer* renderer, FloorPage page) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const PreparedChart* chart = preparedOrSkip(state, *renderer, rows);
  if (!chart) return;
  const int64_t block = blockFor(rows);
  const bool vml = page == FloorPage::kVml;
  std::shared_ptr<SameBytesFloor> floor = vml ? chart->floor : chart->svgFloor;
  std::function<void()> floorCall = [floor] { floor->call(); };
  if (page == FloorPage::kSvgNewMemory) floorCall = [floor] { floor->callIntoNewMemory(); };
  runPaired(state, rendererSide(vml ? sharedInstallation() : svgInstallation(), chart->call, block),
            {std::move(floorCall), block});
}

void pairedFloorBenchmark(benchmark::State& state, const Renderer* renderer) {
  pairedFloor(state, renderer, FloorPage::kVml);
}

void pairedSvgFloorBenchmark(benchmark::State& state, const Renderer* renderer) {
  pairedFloor(state, renderer, FloorPage::kSvg);
}

void pairedNewMemoryFloorBenchmark(benchmark::State& state, const Renderer* renderer) {
  pairedFloor(state, renderer, FloorPage::kSvgNewMemory);
}

// A floor (the VML page's, or with `svg` the SVG page's) beside the plain way of writing the
// same steps.
void pairedPlainFloorBenchmark(benchmark::State& state, const Renderer* renderer, bool svg) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const PreparedChart* chart = preparedOrSkip(state, *renderer, rows);
  if (!chart) return;
  const int64_t block = blockFor(rows);
  std::shared_ptr<SameBytesFloor> floor = svg ? chart->svgFloor : chart->floor;
  runPaired(state, {[floor] { floor->call(); }, block}, {[floor] { floor->callPlain(); }, block});
}

// The renderer in SVG and in VML side by side (the SVG page is checked as svgRenderBenchmark
// checks it).
void pairedSvgBenchmark(benchmark::State& state, const Renderer* renderer) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const PreparedChart* chart = preparedOrSkip(state, *renderer, rows);
  if (!chart) return;
  const std::string page = pageOutput(svgInstallation(), chart->call);
  if (page.find("</svg>") == std::string::npos) {
    state.SkipWithError((renderer->name + " drew no SVG: " + page.substr(0, 200)).c_str());
    return;
  }
  const int64_t block = blockFor(rows);
  runPaired(state, rendererSide(svgInstallation(), chart->call, block),
            rendererSide(sharedInstallation(), chart->call, block));
}

// The renderer at 10,000 rows and at 1,000 rows side by side, ten of the smaller to a block.
void pairedGrowthBenchmark(benchmark::State& state, const Renderer* renderer) {
  const PreparedChart* large = preparedOrSkip(state, *renderer, 10000);
  const PreparedChart* small = large ? preparedOrSkip(state, *renderer, 1000) : nullptr;
  if (!small) return;
  runPaired(state, rendererSide(sharedInstallation(), large->call, 1),
            rendererSide(sharedInstallation(), small->call, 10));
}

// Runs a benchmark's body; an engine or fixture error skips the benchmark with its message.
template <typename Body>
void skipOnError(benchmark::State& state, Body body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// Visitors of the tu benchmarks: one returning visitor keeps a session across pages; a new
// visitor brings a new session to every page, so each page copies the settings anew.
enum class Visitor { kReturning, kNew };

// Pages drawing `chart`, for one returning visitor or a new visitor on every page; skipped
// when the first page draws no chart or a later one differs in length (the colours change,
// never the length of the markup).
void chartPages(benchmark::State& state, const StoredChart& chart, Visitor kind) {
  auto visitor = std::make_shared<PageSession>();
  const std::string first = runChartPage(sharedInstallation(), visitor, chart);
  if (first.find("</html>") == std::string::npos || first.find("<v:rect") == std::string::npos) {
    state.SkipWithError(("tu drew no chart: " + first.substr(0, 200)).c_str());
    return;
  }
  for (auto _ : state) {
    if (kind == Visitor::kNew) visitor = std::make_shared<PageSession>();
    std::string page = runChartPage(sharedInstallation(), visitor, chart);
    if (page.size() != first.size()) {
      state.SkipWithError(("a later page differs: " + page.substr(0, 200)).c_str());
      break;
    }
    // Handed back as the HTTP host hands an answer's text back once sent (bench_host.h).
    PageTextPool::process().giveBack(std::move(page));
  }
}

void tuBenchmark(benchmark::State& state, Visitor kind) {
  skipOnError(state, [&] {
    chartPages(state, storedBarChart(static_cast<int32_t>(state.range(0))), kind);
  });
}

// tu over PostgreSQL; skipped with the reason when the server cannot be run here.
void tuPostgresBenchmark(benchmark::State& state, bool pooled) {
  skipOnError(state, [&] {
    chartPages(state, postgresBarChart(static_cast<int32_t>(state.range(0)), pooled),
               Visitor::kReturning);
  });
}

void bareSqliteBenchmark(benchmark::State& state) {
  skipOnError(state, [&] {
    const StoredChart& chart = storedBarChart(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(bareChartQueries(sharedInstallation(), chart));
  });
}

void warmSqliteBenchmark(benchmark::State& state) {
  skipOnError(state, [&] {
    const StoredChart& chart = storedBarChart(static_cast<int32_t>(state.range(0)));
    WarmChartQueries queries(sharedInstallation(), chart);
    for (auto _ : state) benchmark::DoNotOptimize(queries.run());
  });
}

void addRows(benchmark::internal::Benchmark* b, const std::vector<int32_t>& rows) {
  for (int32_t n : rows) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

// Each renderer beside its floor and beside itself in SVG at every row count, and its
// 10,000-row chart beside its 1,000-row one; in SVG beside its own floor; each floor beside the
// plain way of writing it.
void registerPairedBenchmarks() {
  for (const Renderer& renderer : renderers()) {
    addRows(benchmark::RegisterBenchmark((renderer.name + "_vs_same_bytes").c_str(),
                                         pairedFloorBenchmark, &renderer),
            kRendererRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_svg_vs_vml").c_str(),
                                         pairedSvgBenchmark, &renderer),
            kRendererRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_svg_vs_same_bytes").c_str(),
                                         pairedSvgFloorBenchmark, &renderer),
            kRendererRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_svg_vs_same_bytes_new_memory").c_str(),
                                         pairedNewMemoryFloorBenchmark, &renderer),
            kFloorRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_same_bytes_vs_plain").c_str(),
                                         pairedPlainFloorBenchmark, &renderer, false),
            kFloorRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_svg_same_bytes_vs_plain").c_str(),
                                         pairedPlainFloorBenchmark, &renderer, true),
            kFloorRows);
    benchmark::RegisterBenchmark((renderer.name + "_10000_vs_1000").c_str(), pairedGrowthBenchmark,
                                 &renderer)
        ->Unit(benchmark::kMicrosecond);
  }
}

// Registers the renderers with their floors, and the driver with its baselines.
void registerBenchmarks() {
  for (const Renderer& renderer : renderers()) {
    addRows(benchmark::RegisterBenchmark(renderer.name.c_str(), renderBenchmark, &renderer),
            kRendererRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_same_bytes").c_str(),
                                         sameBytesFloorBenchmark, &renderer),
            kRendererRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_svg").c_str(), svgRenderBenchmark,
                                         &renderer),
            kRendererRows);
    addRows(benchmark::RegisterBenchmark((renderer.name + "_svg_same_bytes").c_str(),
                                         svgSameBytesFloorBenchmark, &renderer),
            kRendererRows);
  }
  registerPairedBenchmarks();
  addRows(benchmark::RegisterBenchmark("tu_bar", tuBenchmark, Visitor::kReturning), kDriverRows);
  addRows(benchmark::RegisterBenchmark("tu_bar_new_visitor", tuBenchmark, Visitor::kNew),
          kDriverRows);
  addRows(benchmark::RegisterBenchmark("tu_bar_postgres_pooled", tuPostgresBenchmark, true),
          kServerRows);
  addRows(benchmark::RegisterBenchmark("tu_bar_postgres_unpooled", tuPostgresBenchmark, false),
          kServerRows);
  addRows(benchmark::RegisterBenchmark("sqlite_bare", bareSqliteBenchmark), kDriverRows);
  addRows(benchmark::RegisterBenchmark("sqlite_bare_warm", warmSqliteBenchmark), kDriverRows);
}

std::string at(std::string_view name, int32_t rows) {
  return std::string(name) + "/" + std::to_string(rows);
}

// Each renderer against its same-bytes floor, and its growth from 1,000 to 10,000 rows, from
// the medians of benchmarks run apart; the targets are those measured side by side.
void addRendererRatios(std::vector<Ratio>& out) {
  for (const Renderer& r : renderers()) {
    for (int32_t n : kRendererRows) {
      out.push_back({r.name + " / same bytes at " + std::to_string(n) + " rows",
                     {at(r.name, n)},
                     {at(r.name + "_same_bytes", n)},
                     {}});
    }
    out.push_back(
        {r.name + " 10000 rows / 1000 rows", {at(r.name, 10000)}, {at(r.name, 1000)}, {}});
  }
}

// tu for both visitors against kept-open, kept-prepared SQLite plus the renderer.
void addDriverRatios(std::vector<Ratio>& out) {
  for (std::string_view tu : {"tu_bar", "tu_bar_new_visitor"}) {
    for (int32_t n : kDriverRows) {
      std::optional<double> target;
      if (n <= 1000) target = 1.2;
      out.push_back(
          {std::string(tu) + " / (warm SQLite + table1) at " + std::to_string(n) + " rows",
           {at(tu, n)},
           {at("sqlite_bare_warm", n), at("table1", n)},
           target});
    }
    out.push_back(
        {std::string(tu) + " 10000 rows / 1000 rows", {at(tu, 10000)}, {at(tu, 1000)}, 11});
  }
  out.push_back({"tu_bar_new_visitor / tu_bar at 10 rows",
                 {at("tu_bar_new_visitor", 10)},
                 {at("tu_bar", 10)},
                 {}});
}

// Each renderer's chart in SVG against the same chart in VML and against its own same-bytes
// floor, apart (see addRendererRatios).
void addSvgRatios(std::vector<Ratio>& out) {
  for (const Renderer& renderer : renderers()) {
    for (int32_t n : kRendererRows) {
      out.push_back({renderer.name + " SVG / VML at " + std::to_string(n) + " rows",
                     {at(renderer.name + "_svg", n)},
                     {at(renderer.name, n)},
                     {}});
      out.push_back({renderer.name + " SVG / its same bytes at " + std::to_string(n) + " rows",
                     {at(renderer.name + "_svg", n)},
                     {at(renderer.name + "_svg_same_bytes", n)},
                     {}});
    }
  }
}

// tu over PostgreSQL, pooled and not, against the same chart over SQLite.
void addServerRatios(std::vector<Ratio>& out) {
  for (int32_t n : kServerRows) {
    out.push_back({"tu_bar PostgreSQL pooled / SQLite at " + std::to_string(n) + " rows",
                   {at("tu_bar_postgres_pooled", n)},
                   {at("tu_bar", n)},
                   2});
    out.push_back({"tu_bar PostgreSQL unpooled / SQLite at " + std::to_string(n) + " rows",
                   {at("tu_bar_postgres_unpooled", n)},
                   {at("tu_bar", n)},
                   {}});
  }
}

// The renderers' targets, each measured side by side with its baseline.
std::vector<PairedRatio> pairedRatios() {
  std::vector<PairedRatio> out;
  for (const Renderer& r : renderers()) {
    for (int32_t n : kRendererRows) {
      std::optional<double> target;
      if (n >= 1000) target = 1.3;
      out.push_back({r.name + " / same bytes at " + std::to_string(n) + " rows",
                     at(r.name + "_vs_same_bytes", n), target});
    }
    out.push_back({r.name + " 10000 rows / 1000 rows", r.name + "_10000_vs_1000", 11});
  }
  for (const Renderer& r : renderers()) {
    for (int32_t n : kRendererRows) {
      out.push_back({r.name + " SVG / VML at " + std::to_string(n) + " rows",
                     at(r.name + "_svg_vs_vml", n), 1.5});
    }
  }
  for (const Renderer& r : renderers()) {
    for (int32_t n : kRendererRows) {
      std::optional<double> target;
      if (n >= 1000) target = 1.3;
      out.push_back({r.name + " SVG / its same bytes at " + std::to_string(n) + " rows",
                     at(r.name + "_svg_vs_same_bytes", n), target});
    }
  }
  for (const Renderer& r : renderers()) {
    for (int32_t n : kFloorRows) {
      out.push_back(
          {r.name + " SVG / its same bytes in new memory at " + std::to_string(n) + " rows",
           at(r.name + "_svg_vs_same_bytes_new_memory", n),
           {}});
    }
  }
  for (const Renderer& r : renderers()) {
    for (int32_t n : kFloorRows) {
      out.push_back({r.name + " same bytes / plain to_chars at " + std::to_string(n) + " rows",
                     at(r.name + "_same_bytes_vs_plain", n), 1.0});
      out.push_back({r.name + " SVG same bytes / plain to_chars at " + std::to_string(n) + " rows",
                     at(r.name + "_svg_same_bytes_vs_plain", n), 1.0});
    }
  }
  return out;
}

std::vector<Ratio> ratios() {
  std::vector<Ratio> out;
  addRendererRatios(out);
  addSvgRatios(out);
  addDriverRatios(out);
  addServerRatios(out);
  addImageRatios(out);
  return out;
}

bool given(const std::vector<char*>& args, std::string_view flag) {
  return std::any_of(args.begin(), args.end(),
                     [&](char* a) { return std::string_view(a).starts_with(flag); });
}

// The flags a run gets unless the command line sets them: nine repetitions of 0.1 s each,
// interleaved at random with those of the other benchmarks so that a change of load on the
// machine falls on all of them alike, and shown as their aggregates; the ratios use medians.
std::vector<char*> withDefaultFlags(int argc, char** argv) {
  struct Default {
    std::string_view flag;    // left alone when the command line gives this flag
    std::string_view sameAs;  // or this one, which covers it
    std::string setting;
  };
  static Default defaults[] = {
      {"--benchmark_repetitions", "", "--benchmark_repetitions=9"},
      {"--benchmark_min_time", "", "--benchmark_min_time=0.1"},
      {"--benchmark_enable_random_interleaving", "", "--benchmark_enable_random_interleaving=true"},
      {"--benchmark_display_aggregates_only", "--benchmark_report_aggregates_only",
       "--benchmark_display_aggregates_only=true"}};
  std::vector<char*> args(argv, argv + argc);
  for (Default& d : defaults) {
    if (given(args, d.flag) || (!d.sameAs.empty() && given(args, d.sameAs))) continue;
    args.insert(args.begin() + 1, d.setting.data());
  }
  return args;
}

// The console's colours when it is a terminal, unless --benchmark_color=false asks for none.
benchmark::ConsoleReporter::OutputOptions consoleOptions(const std::vector<char*>& args) {
  bool colour = ::isatty(STDOUT_FILENO) && !given(args, "--benchmark_color=false");
  return colour ? benchmark::ConsoleReporter::OO_ColorTabular
                : benchmark::ConsoleReporter::OO_Tabular;
}

// Takes "--heap=fresh|server" out of the arguments (fresh unless given); false, with a
// message, when it names neither model.
bool takeHeapModel(std::vector<char*>& args, HeapModel& model) {
  model = HeapModel::kFreshPage;
  constexpr std::string_view kFlag = "--heap=";
  for (auto it = args.begin(); it != args.end(); ++it) {
    std::string_view arg(*it);
    if (!arg.starts_with(kFlag)) continue;
    args.erase(it);
    if (heapModelNamed(arg.substr(kFlag.size()), model)) return true;
    std::cerr << "render_bench: --heap takes fresh or server\n";
    return false;
  }
  if (given(args, "--help")) {
    std::cout << "render_bench [--heap=fresh|server] [Google Benchmark flags]\n"
                 "  --heap=fresh   every page buffer of 128 KiB or more is fresh memory "
                 "(the default)\n"
                 "  --heap=server  glibc's own malloc thresholds, as in the server\n\n";
  }
  return true;
}

}  // namespace
}  // namespace orvo::bench

int main(int argc, char** argv) {
  using namespace orvo::bench;
  std::vector<char*> args = withDefaultFlags(argc, argv);
  HeapModel heap = HeapModel::kFreshPage;
  if (!takeHeapModel(args, heap)) return 2;
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  registerBenchmarks();
  registerImageBenchmarks();
  useHeapModel(heap);
  PairedRatioReporter reporter(consoleOptions(args));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(std::cout, reporter, ratios());
  printPairedRatios(std::cout, reporter, pairedRatios());
  benchmark::Shutdown();
  return 0;
}
