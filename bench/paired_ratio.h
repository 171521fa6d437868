// Two calls measured side by side: a benchmark whose every iteration runs a block of calls of
// one and a block of calls of the other, each timed with the thread's CPU clock, and whose
// counter "ratio" is their ratio per call. Measured apart (one benchmark each, their
// repetitions at different moments), the two medians see different loads of a busy machine
// and their ratio moved by 30% and more between runs; side by side, a change of load falls on
// both within milliseconds. The console reporter below keeps the median of those ratios.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "benchmark/benchmark.h"

namespace orvo::bench {

// One side of a pair: the call, and how many calls make one of its blocks (chosen so that a
// block of either side takes a few milliseconds, so that neither side's cache state is
// undone by the other's after every call).
struct PairedSide {
  std::function<void()> call;
  int64_t block = 1;
};

// Runs the benchmark loop over `top` and `bottom`: per iteration one block of each, the order
// swapped every iteration so that neither always runs in the other's wake. Sets the counters
// "ratio" (top's CPU time per call over bottom's), "top_us" and "bottom_us" (per call).
// Either call may throw; the benchmark is then skipped with the message.
void runPaired(benchmark::State& state, const PairedSide& top, const PairedSide& bottom);

// The median-keeping reporter that also keeps, by benchmark name, the median of the "ratio"
// counter over the repetitions of a paired benchmark.
class PairedRatioReporter : public MedianKeepingReporter {
 public:
  using MedianKeepingReporter::MedianKeepingReporter;
  void ReportRuns(const std::vector<Run>& runs) override;

  // The median ratio of the paired benchmark `name` ("table1_vs_same_bytes/1000"), or
  // nothing when it did not run.
  std::optional<double> medianRatio(const std::string& name) const { return ratios_.median(name); }

 private:
  MedianTable ratios_;
};

// One line of the paired summary: the paired benchmark and the target its ratio must stay
// under (none for a ratio that is only informative).
struct PairedRatio {
  std::string caption;  // "table1 / same bytes at 1000 rows, side by side"
  std::string benchmark;
  std::optional<double> target;
};

// Prints every paired ratio whose benchmark ran, as printRatios does; returns false when a
// target is missed.
bool printPairedRatios(std::ostream& out, const PairedRatioReporter& reporter,
                       const std::vector<PairedRatio>& ratios);

}  // namespace orvo::bench
