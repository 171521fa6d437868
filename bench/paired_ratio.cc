// Paired benchmarks and their ratios (see paired_ratio.h).
#include "bench/paired_ratio.h"

#include <time.h>

#include <cstdio>
#include <exception>

namespace orvo::bench {
namespace {

// Measures two calls in alternating blocks on the thread's CPU clock and carries their ratio to a
// printed summary. runPaired adds up the time of each side and leaves the ratio as a counter on
// the benchmark; the reporter picks that counter out of each run and files it by benchmark name;
// printPairedRatios then looks up the medians. It must therefore come after the benchmarks have
// run. A benchmark that fails sets no counter and gets no line.
double threadCpuNs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The CPU time of one block of `side`'s calls, in nanoseconds.
double timedBlock(const PairedSide& side) {
  // The clock is read once on each side of the block, not around every call, so its own cost is
  // spread over the block.
  const double start = threadCpuNs();
  for (int64_t i = 0; i < side.block; ++i) side.call();
  return threadCpuNs() - start;
}

}  // namespace

void runPaired(benchmark::State& state, const PairedSide& top, const PairedSide& bottom) {
  double topNs = 0, bottomNs = 0;
  int64_t blocks = 0;
  try {
    for (auto _ : state) {
      // Two iterations run top, bottom, bottom, top.
      if (blocks % 2 == 0) {
        topNs += timedBlock(top);
        bottomNs += timedBlock(bottom);
      } else {
        bottomNs += timedBlock(bottom);
        topNs += timedBlock(top);
      }
      ++blocks;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  // With nothing to divide by, no counter is set, and the reporter passes the run over.
  if (blocks == 0 || bottomNs <= 0) return;
  // Dividing by calls lets the sides have different block sizes: 4 blocks of 10 calls in 8,000,000
  // ns make 200,000 ns per call, shown as top_us 200.
  const double topPerCall = topNs / static_cast<double>(blocks * top.block);
  const double bottomPerCall = bottomNs / static_cast<double>(blocks * bottom.block);
  state.counters["ratio"] = topPerCall / bottomPerCall;
  state.counters["top_us"] = topPerCall / 1e3;
  state.counters["bottom_us"] = bottomPerCall / 1e3;
}

void PairedRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  MedianKeepingReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    auto ratio = run.counters.find("ratio");
    if (run.error_occurred || ratio == run.counters.end()) continue;
    ratios_.add(run, ratio->second.value);
  }
}

bool printPairedRatios(std::ostream& out, const PairedRatioReporter& reporter,
                       const std::vector<PairedRatio>& ratios) {
  bool allMet = true;
  out << "\nRatios side by side (median over the repetitions of the ratio per call):\n";
  for (const PairedRatio& ratio : ratios) {
    std::optional<double> value = reporter.medianRatio(ratio.benchmark);
    if (!value) continue;
    char text[96];
    std::snprintf(text, sizeof text, "%.2fx", *value);
    out << "  " << ratio.caption << ": " << text;
    if (ratio.target) {
      // The unrounded value is compared, so 1.304 against a target of 1.3 prints as 1.30x and
      // still counts as missed.
      const bool met = *value <= *ratio.target;
      allMet = allMet && met;
      std::snprintf(text, sizeof text, "%g", *ratio.target);
      out << " (target <= " << text << "x: " << (met ? "met" : "MISSED") << ")";
    }
    out << "\n";
  }
  return allMet;
}

}  // namespace orvo::bench
