// The /metrics page: the host's figures in Prometheus text format (version 0.0.4), and who
// may read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/request_metrics.h"

namespace orvo {

inline constexpr std::string_view kMetricsPath = "/metrics";
inline constexpr std::string_view kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// What a host holds at the moment of a scrape, beside its request counts.
struct HostFigures {
  int64_t pagesRunning = 0;  // pages a worker runs
  int64_t pagesQueued = 0;   // pages waiting for a worker
  uint64_t cacheHits = 0;    // chart answers served from the render cache
  uint64_t cacheMisses = 0;  // cacheable chart answers that had to be drawn
  size_t cacheBytes = 0;     // what the kept answers take
  size_t sessions = 0;       // visitor sessions kept
};

// The whole page: `requests`, `host`, and the process's figures (pooled ODBC connections idle
// and busy, statement time-outs, refused console logins).
std::string metricsText(const RequestMetrics& requests, const HostFigures& host);

// True when `client` (an address as the socket, or a trusted proxy, gives it) may read the
// page: a loopback address (127.0.0.0/8, ::1, either mapped into IPv6), or one of `allowed`
// as written (an IPv4 address also in its IPv6-mapped form ::ffff:a.b.c.d).
bool mayReadMetrics(std::string_view client, const std::vector<std::string>& allowed);

}  // namespace orvo
