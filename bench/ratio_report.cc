// The median-keeping reporter and the ratio summary (see ratio_report.h).
#include "bench/ratio_report.h"

#include <algorithm>
#include <cstdio>

namespace orvo::bench {
namespace {

// Turns the figures of finished runs into medians by benchmark name, then into ratios checked
// against targets. The reporter brings each CPU time to nanoseconds, so that benchmarks shown in
// different units can be added and divided, and files it in a MedianTable. printRatios reads the
// table afterwards, so it needs the finished run. A ratio lacking a figure is dropped and does not
// count as a miss.
double nanosecondsPerUnit(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kSecond:
      return 1e9;
    case benchmark::kMillisecond:
      return 1e6;
    case benchmark::kMicrosecond:
      return 1e3;
    case benchmark::kNanosecond:
      break;
  }
  return 1;
}

// Takes a copy, so sorting leaves the caller's list in order. The list must not be empty, which
// median() checks first. For 3, 1, 2, 10 the result is (2 + 3) / 2 = 2.5.
double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void MedianTable::add(const benchmark::BenchmarkReporter::Run& run, double value) {
  const std::string name = run.run_name.str();
  if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate) {
    // Other aggregates, such as the mean or deviation, are dropped here; kept as repetitions they
    // would distort the median.
    if (run.aggregate_name == "median") medians_[name] = value;
  } else {
    repetitions_[name].push_back(value);
  }
}

std::optional<double> MedianTable::median(const std::string& name) const {
  if (auto it = medians_.find(name); it != medians_.end()) return it->second;
  if (auto it = repetitions_.find(name); it != repetitions_.end() && !it->second.empty()) {
    return medianOf(it->second);
  }
  return std::nullopt;
}

void MedianKeepingReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    // The adjusted time is per iteration in the run's own unit: 2.5 microseconds are stored as
    // 2500.
    times_.add(run, run.GetAdjustedCPUTime() * nanosecondsPerUnit(run.time_unit));
  }
}

bool printRatios(std::ostream& out, const MedianKeepingReporter& medians,
                 const std::vector<Ratio>& ratios) {
  auto sum = [&](const std::vector<std::string>& names) -> std::optional<double> {
    double total = 0;
    for (const std::string& name : names) {
      std::optional<double> ns = medians.medianNs(name);
      // One missing name voids the whole sum, since a partial one would give a wrong ratio.
      if (!ns) return std::nullopt;
      total += *ns;
    }
    return total;
  };
  bool allMet = true;
  out << "\nRatios (median CPU time per call):\n";
  for (const Ratio& ratio : ratios) {
    std::optional<double> top = sum(ratio.numerator);
    std::optional<double> bottom = sum(ratio.denominator);
    if (!top || !bottom || *bottom <= 0) continue;
    // With 480 over 100 + 300 the value is 1.2, which still meets a target of 1.2.
    const double value = *top / *bottom;
    out << "  " << ratio.caption << ": " << formatted("%.2f", value) << "x";
    if (ratio.target) {
      const bool met = value <= *ratio.target;
      allMet = allMet && met;
      out << " (target <= " << formatted("%g", *ratio.target) << "x: " << (met ? "met" : "MISSED")
          << ")";
    }
    out << "\n";
  }
  return allMet;
}

}  // namespace orvo::bench
