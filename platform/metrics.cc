// The one set of process-wide figures.
#include "platform/metrics.h"

namespace orvo {

ProcessMetrics& processMetrics() {
  static ProcessMetrics* const metrics = new ProcessMetrics();  // never destroyed: see header
  return *metrics;
}

}  // namespace orvo
