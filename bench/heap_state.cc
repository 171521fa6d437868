// Fixed malloc thresholds for the benchmarks.
#include "bench/heap_state.h"

#include <malloc.h>

namespace orvo::bench {

void useFreshHeapPerChart() {
  constexpr int kLargeBlock = 128 * 1024;
  // Setting either threshold by hand also stops glibc from moving them at run time.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  mallopt(M_TRIM_THRESHOLD, kLargeBlock);
}

}  // namespace orvo::bench
