// Writing the /metrics page and the check of its readers.
#include "platform/http/metrics_page.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "platform/metrics.h"
#include "platform/odbc/odbc_pool.h"

namespace orvo {

namespace {

// One metric without labels, or with the labels given: its HELP and TYPE lines and samples.
class MetricWriter {
 public:
  // Only a reference is kept: the string must outlive the writer, and everything is appended to
  // what it already holds.
  explicit MetricWriter(std::string& out) : out_(out) {}

  // Call once per metric name, before its samples; a metric with several label sets shares one
  // HELP and TYPE pair.
  void family(std::string_view name, std::string_view type, std::string_view help) {
    out_ += "# HELP ";
    out_.append(name) += ' ';
    out_.append(help) += "\n# TYPE ";
    out_.append(name) += ' ';
    out_.append(type) += '\n';
  }
  // `labels` is "" or `key="value",...` (values already escaped).
  template <class Number>
  void sample(std::string_view name, std::string_view labels, Number value) {
    out_.append(name);
    // With the labels state="idle" and the value 3 the line reads name{state="idle"} 3; without
    // labels the braces are left out and it reads name 3.
    if (!labels.empty()) out_.append("{").append(labels) += '}';
    out_ += ' ';
    out_ += std::to_string(value);
    out_ += '\n';
  }
  template <class Number>
  void single(std::string_view name, std::string_view type, std::string_view help, Number value) {
    family(name, type, help);
    sample(name, "", value);
  }

 private:
  std::string& out_;
};

// Writes the figures as the caller collected them; nothing is read from the host here.
void writeHost(MetricWriter& w, const HostFigures& host) {
  w.single("orvo_graph_pages_in_flight", "gauge", "Pages a worker runs.", host.pagesRunning);
  w.single("orvo_graph_pages_queued", "gauge", "Pages waiting for a worker.", host.pagesQueued);
  w.single("orvo_graph_render_cache_hits_total", "counter",
           "Chart answers served from the render cache.", host.cacheHits);
  w.single("orvo_graph_render_cache_misses_total", "counter",
           "Cacheable chart answers that were drawn.", host.cacheMisses);
  w.single("orvo_graph_render_cache_bytes", "gauge", "Bytes the kept chart answers take.",
           host.cacheBytes);
  w.single("orvo_graph_sessions", "gauge", "Visitor sessions kept.", host.sessions);
}

// These figures come from process-wide state and not from a HostFigures, so they are not tied to
// one host.
void writeProcess(MetricWriter& w) {
  ProcessMetrics& process = processMetrics();
  // Two samples share this name, so the family is written once by hand; calling single() twice
  // would repeat its HELP and TYPE lines.
  w.family("orvo_graph_odbc_connections", "gauge",
           "Pooled ODBC connections: idle in the pool, busy in a page's session.");
  w.sample("orvo_graph_odbc_connections", "state=\"idle\"", idleConnectionCount());
  // A busy count that reads below zero is written as 0. The explicit int64_t makes both arguments
  // of max one type.
  w.sample("orvo_graph_odbc_connections", "state=\"busy\"",
           std::max<int64_t>(0, process.busyOdbcConnections.value()));
  w.single("orvo_graph_statement_timeouts_total", "counter",
           "Statements interrupted at the statement time limit.",
           process.statementTimeouts.value());
  w.family("orvo_graph_login_refusals_total", "counter",
           "Console logins refused: a wrong password, an address waiting after failures, or "
           "every check busy.");
  // The order must match the indexes of loginRefusals, since the loop pairs them by position. If
  // kLoginRefusalKinds grows without a label added here, the last entries are empty views and
  // their samples come out without labels.
  constexpr std::string_view kReasons[kLoginRefusalKinds] = {
      "reason=\"wrong_password\"", "reason=\"throttled\"", "reason=\"busy\""};
  for (size_t i = 0; i < kLoginRefusalKinds; ++i) {
    w.sample("orvo_graph_login_refusals_total", kReasons[i], process.loginRefusals[i].value());
  }
}

// Written forms only: the text must read as an address (a forwarded one is any text).
bool isLoopback(std::string_view address) {
  // inet_pton needs a terminating null, which a string_view does not promise.
  const std::string text(address);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

}  // namespace

std::string metricsText(const RequestMetrics& requests, const HostFigures& host) {
  std::string out;
  // Only saves regrowth while the page is built; a longer page still fits.
  out.reserve(8192);
  requests.write(out);
  MetricWriter writer(out);
  writeHost(writer, host);
  writeProcess(writer);
  return out;
}

bool mayReadMetrics(std::string_view client, const std::vector<std::string>& allowed) {
  if (isLoopback(client)) return true;
  // Compares text exactly: another spelling of the same IPv6 address in the list does not match.
  auto named = [&allowed](std::string_view address) {
    return std::find(allowed.begin(), allowed.end(), address) != allowed.end();
  };
  // A host listening on IPv6 sees an IPv4 client as ::ffff:a.b.c.d; the operator names a.b.c.d.
  constexpr std::string_view kMapped = "::ffff:";
  return named(client) || (client.starts_with(kMapped) && named(client.substr(kMapped.size())));
}

}  // namespace orvo
