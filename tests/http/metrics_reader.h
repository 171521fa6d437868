// Reads a /metrics page the way a Prometheus client does: through prometheus_client's text
// parser (tests/http/parse_metrics.py), into sample -> value.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace orvo::testing {

// Samples by `name{labels}` (labels sorted by name, as the script prints them).
using MetricSamples = std::map<std::string, double>;

// Debian's python3 (whose python3-prometheus-client the tests use), before any other in PATH.
inline const char* debianPython() {
  return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// True when python3 with prometheus_client is installed.
inline bool havePrometheusParser() {
  std::string command =
      std::string(debianPython()) + " -c 'import prometheus_client' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The samples of `page`, or nothing when the parser refuses it.
inline std::optional<MetricSamples> parseMetrics(const std::string& page) {
  TempDir dir;
  std::string input = dir.write("page.txt", page);
  std::string command =
      std::string(debianPython()) + " " ORVO_SOURCE_DIR "/tests/http/parse_metrics.py < " + input;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  MetricSamples samples;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    size_t blank = line.rfind(' ');
    if (blank != std::string::npos)
      samples[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
    start = end + 1;
  }
  return samples;
}

// The value of `sample` in `samples`, 0 when absent (a counter not yet counted is not written).
inline double sampleValue(const MetricSamples& samples, const std::string& sample) {
  auto found = samples.find(sample);
  return found == samples.end() ? 0 : found->second;
}

}  // namespace orvo::testing
