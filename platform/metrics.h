// Process-wide figures for the /metrics page that the data layer and the console count: the
// statements interrupted by their time limit, the refused console logins and the ODBC
// connections in use. Counting is one relaxed atomic addition: no lock, no ordering, so that
// it costs nothing measurable on the page path.
//
// A build made with ORVO_METRICS=0 (CMake option ORVO_METRICS=OFF) counts nothing: every
// add() is then empty and the figures stay zero. It exists to measure what counting costs.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#ifndef ORVO_METRICS
#define ORVO_METRICS 1
#endif

namespace orvo {

inline constexpr bool kMetricsCounted = ORVO_METRICS != 0;

// A count that only grows. Safe from any thread.
class MetricCounter {
 public:
  void add(uint64_t n = 1) {
    if constexpr (kMetricsCounted) value_.fetch_add(n, std::memory_order_relaxed);
  }
  uint64_t value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> value_{0};
};

// A level that goes up and down (things in use, waiting). Safe from any thread; a reader may
// see a change of one thread before an earlier one of another, never a lost change.
class MetricGauge {
 public:
  void add(int64_t n) {
    if constexpr (kMetricsCounted) value_.fetch_add(n, std::memory_order_relaxed);
  }
  int64_t value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> value_{0};
};

// Why a console login was refused.
enum class LoginRefusal : size_t {
  kWrongPassword,  // checked, and not the password
  kThrottled,      // the address waits after repeated failures; not checked
  kBusy,           // every password check was taken; not checked
};
inline constexpr size_t kLoginRefusalKinds = 3;

struct ProcessMetrics {
  // Statements the engines interrupted at the statement time limit (query_seconds).
  MetricCounter statementTimeouts;
  std::array<MetricCounter, kLoginRefusalKinds> loginRefusals;
  // Sessions holding an ODBC connection that goes back to the pool when they end.
  MetricGauge busyOdbcConnections;

  void countLoginRefusal(LoginRefusal why) { loginRefusals[static_cast<size_t>(why)].add(); }
};

// The figures of this process. Never destroyed, so counting is safe until the process ends.
ProcessMetrics& processMetrics();

}  // namespace orvo
