// Counting requests by route and status, with their latency, and writing the figures out.
#include "platform/http/request_metrics.h"

#include <algorithm>
#include <charconv>

#include "platform/http/form_decoding.h"
#include "platform/text.h"

namespace orvo {

namespace {

void appendNumber(std::string& out, uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion always fits and its error code needs
  // no check.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Seconds in their shortest fixed form ("0.0001", "2.5", "60"), as bucket bounds are written.
void appendSeconds(std::string& out, uint64_t micros) {
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, static_cast<double>(micros) / 1e6,
                                 std::chars_format::fixed)
                       .ptr);
}

}  // namespace

std::string metricLabelValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A backslash or quote gets its escape here and is then appended below; a line break is
    // replaced whole, so it must skip that append.
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

RequestMetrics::RequestMetrics(const std::vector<std::string>& paths) {
  auto add = [this](std::string name) {
    // Each label lives behind a pointer, so growth of the vector moves pointers and leaves the
    // counters where they are.
    labels_.push_back(std::make_unique<Label>());
    labels_.back()->name = std::move(name);
    return labels_.size() - 1;
  };
  for (const std::string& path : paths) add(path);
  // The page labels must be added first: labelOf() takes every index below files_ for a page.
  files_ = add("files");
  unread_ = add("unread");
}

size_t RequestMetrics::labelOf(std::string_view target, bool read) const {
  if (!read) return unread_;
  std::string_view path = pathPart(target);
  // Only a path with an escape is decoded: the pages' own links never have one.
  std::string decoded;
  if (path.find('%') != std::string_view::npos) {
    decoded = percentDecode(path, false);
    path = decoded;
  }
  // The search stops before the two labels that are no pages, so a target cannot match them by
  // name. If two paths differ only in case, the first one takes the requests.
  for (size_t i = 0; i < files_; ++i) {
    if (equalsNoCase(labels_[i]->name, path)) return i;
  }
  return files_;
}

void RequestMetrics::count(size_t label, int status,
                           std::optional<std::chrono::steady_clock::duration> duration) {
  if constexpr (!kMetricsCounted) return;
  // A label out of range is counted under the last one, "unread", instead of reaching past the
  // vector.
  Label& counted = *labels_[std::min(label, labels_.size() - 1)];
  counted.byStatus[status >= 100 && status < kStatuses ? static_cast<size_t>(status) : 0].add();
  if (!duration) return;
  // A negative duration becomes 0 before the cast; as an unsigned number it would be huge and
  // spoil the sum.
  auto micros = static_cast<uint64_t>(std::max<int64_t>(
      0, std::chrono::duration_cast<std::chrono::microseconds>(*duration).count()));
  // Finds the first bound not below the duration, so bounds are inclusive, as "le" requires: 250
  // microseconds fall in bucket 1 (bound 250), 251 in bucket 2 (bound 500). Beyond 60000000 the
  // search gives the end, index 18, which is the +Inf bucket.
  auto bucket = std::lower_bound(kBucketMicros.begin(), kBucketMicros.end(), micros);
  counted.buckets[static_cast<size_t>(bucket - kBucketMicros.begin())].add();
  counted.sumMicros.add(micros);
}

void RequestMetrics::write(std::string& out) const {
  writeRequests(out);
  writeDurations(out);
}

void RequestMetrics::writeRequests(std::string& out) const {
  out += "# HELP orvo_graph_http_requests_total Requests answered, by route and status.\n";
  out += "# TYPE orvo_graph_http_requests_total counter\n";
  for (const auto& label : labels_) {
    for (size_t status = 0; status < label->byStatus.size(); ++status) {
      uint64_t n = label->byStatus[status].value();
      // Statuses never seen are left out; otherwise every route would write 600 lines.
      if (n == 0) continue;
      out += "orvo_graph_http_requests_total{route=\"" + metricLabelValue(label->name) +
             "\",status=\"";
      appendNumber(out, status);
      out += "\"} ";
      appendNumber(out, n);
      out += '\n';
    }
  }
}

void RequestMetrics::writeDurations(std::string& out) const {
  constexpr std::string_view kName = "orvo_graph_http_request_duration_seconds";
  out +=
      "# HELP orvo_graph_http_request_duration_seconds Time from a request read whole to its "
      "answer handed to the connection, by route.\n";
  out += "# TYPE orvo_graph_http_request_duration_seconds histogram\n";
  for (const auto& label : labels_) {
    std::array<uint64_t, kBucketMicros.size() + 1> counts{};
    uint64_t total = 0;
    // The buckets are read once into a local copy, and the total is made from that copy. The +Inf
    // line and _count therefore agree even while other threads count, which separate reads would
    // not ensure.
    for (size_t i = 0; i < counts.size(); ++i) total += counts[i] = label->buckets[i].value();
    if (total == 0) continue;
    const std::string route = "route=\"" + metricLabelValue(label->name) + "\"";
    uint64_t cumulative = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
      // Buckets are stored apart but written as running sums: counts of 3, 0 and 2 come out as 3,
      // 3 and 5.
      cumulative += counts[i];
      out.append(kName);
      out += "_bucket{" + route + ",le=\"";
      if (i < kBucketMicros.size()) {
        appendSeconds(out, kBucketMicros[i]);
      } else {
        out += "+Inf";
      }
      out += "\"} ";
      appendNumber(out, cumulative);
      out += '\n';
    }
    out.append(kName);
    out += "_sum{" + route + "} ";
    // The sum is kept in whole microseconds and turned into seconds only here, so no rounding
    // builds up: 2500 is written as 0.0025.
    appendSeconds(out, label->sumMicros.value());
    out += '\n';
    out.append(kName);
    out += "_count{" + route + "} ";
    appendNumber(out, total);
    out += '\n';
  }
}

}  // namespace orvo
