// The benchmarks' malloc thresholds (see heap_state.h).
#include "bench/heap_state.h"

#include <malloc.h>

namespace orvo::bench {

bool heapModelNamed(std::string_view name, HeapModel& model) {
  if (name == "fresh") {
    model = HeapModel::kFreshPage;
  } else if (name == "server") {
    model = HeapModel::kServer;
  } else {
    return false;
  }
  return true;
}

void useHeapModel(HeapModel model) {
  if (model == HeapModel::kServer) return;
  constexpr int kLargeBlock = 128 * 1024;
  // Setting either threshold by hand also stops glibc from moving them at run time.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  mallopt(M_TRIM_THRESHOLD, kLargeBlock);
}

}  // namespace orvo::bench
