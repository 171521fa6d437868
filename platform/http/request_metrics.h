// The HTTP host's request figures for /metrics: requests counted by route and status, and a
// latency histogram per route. A route label is one of a fixed list (the site's page paths,
// "/metrics", "files" for whatever else was answered, "unread" for a request refused before
// it could be read), never the path a client sent, so the figures stay small whatever the
// clients ask for.
//
// Counting a request is three relaxed atomic additions (status, latency bucket, latency sum):
// no lock, so the I/O threads never wait for each other or for a scrape.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metrics.h"

namespace orvo {

class RequestMetrics {
 public:
  // `paths`: the page paths that are labels of their own (matched without regard to case).
  explicit RequestMetrics(const std::vector<std::string>& paths);
  RequestMetrics(const RequestMetrics&) = delete;
  RequestMetrics& operator=(const RequestMetrics&) = delete;

  // The label of a request for `target` (its path part, percent-decoded); `read` is false for
  // a request refused before its head was read whole.
  size_t labelOf(std::string_view target, bool read) const;

  // Counts one answered request; `duration` is none for a request never handed to the site
  // (it then counts in the requests, not in the latency). Safe from any thread.
  void count(size_t label, int status, std::optional<std::chrono::steady_clock::duration> duration);

  // Appends the figures in Prometheus text format: orvo_graph_http_requests_total and
  // orvo_graph_http_request_duration_seconds. Safe while others count (each figure is read
  // once; a scrape may see a request in one figure and not yet in another).
  void write(std::string& out) const;

  // The upper bounds of the latency buckets, in microseconds (the last bucket, +Inf, beyond).
  static constexpr std::array<uint64_t, 18> kBucketMicros = {
      100,    250,    500,    1000,    2500,    5000,    10000,    25000,    50000,
      100000, 250000, 500000, 1000000, 2500000, 5000000, 10000000, 30000000, 60000000};

 private:
  static constexpr int kStatuses = 600;  // 100 to 599; any other status counts as 0
  struct Label {
    std::string name;
    std::array<MetricCounter, kStatuses> byStatus;
    std::array<MetricCounter, kBucketMicros.size() + 1> buckets;  // not cumulative
    MetricCounter sumMicros;
  };
  void writeRequests(std::string& out) const;
  void writeDurations(std::string& out) const;

  std::vector<std::unique_ptr<Label>> labels_;
  size_t files_ = 0;   // the label of answers that are no page
  size_t unread_ = 0;  // the label of requests refused before they were read
};

// `text` as a Prometheus label value: backslash, double quote and line break escaped.
std::string metricLabelValue(std::string_view text);

}  // namespace orvo
