// The ratios of a benchmark run: a console reporter that also keeps the median CPU time of
// every benchmark, and the summary of ratios and targets printed after the run.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"

namespace orvo::bench {

// The median of one figure of every benchmark, by benchmark name ("table1/1000"): the
// figure of the "median" aggregate when repetitions give one, else the median of the
// figures of the repetitions seen.
class MedianTable {
 public:
  // Takes `value`, the figure of `run` (a repetition or an aggregate).
  void add(const benchmark::BenchmarkReporter::Run& run, double value);
  // The median figure of `name`, or nothing when it did not run.
  std::optional<double> median(const std::string& name) const;

 private:
  std::map<std::string, std::vector<double>> repetitions_;
  std::map<std::string, double> medians_;
};

// Prints what the console reporter prints and keeps the median CPU time per iteration of
// every benchmark in nanoseconds.
class MedianKeepingReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianKeepingReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override;

  // The median CPU time of `name` in nanoseconds, or nothing when it did not run.
  std::optional<double> medianNs(const std::string& name) const { return times_.median(name); }

 private:
  MedianTable times_;
};

// One line of the summary: a ratio of sums of medians, and the target it must stay under
// (none for a ratio that is only informative).
struct Ratio {
  std::string caption;  // "table1 / format floor at 1000 rows"
  std::vector<std::string> numerator;
  std::vector<std::string> denominator;
  std::optional<double> target;  // met when ratio <= target
};

// Prints every ratio whose benchmarks all ran, "caption: 2.10x (target <= 3x: met)"; returns
// false when a target is missed.
bool printRatios(std::ostream& out, const MedianKeepingReporter& medians,
                 const std::vector<Ratio>& ratios);

}  // namespace orvo::bench
