// The allocator's state in the benchmarks: the same for every chart, whatever ran before.
#pragma once

#include <string_view>

namespace orvo::bench {

// kFreshPage: glibc's malloc hands out every block of 128 KiB or more (a chart page's buffer)
// as fresh memory from the system and returns it when freed, instead of a threshold that
// grows with what was freed before. Each chart page then starts from the same heap state,
// with the page faults, clearing and unmapping a new page costs.
// kServer: glibc's thresholds left as they are, as in the server, which never sets them:
// once a page's buffer has been freed, the threshold rises to its size (up to 32 MiB) and the
// next pages of that size are carved from the heap, reusing the memory of those before them.
enum class HeapModel { kFreshPage, kServer };

// The model named by `name` ("fresh" or "server"); false when it names neither.
bool heapModelNamed(std::string_view name, HeapModel& model);

// Sets `model` up. Call once, before any benchmark runs.
void useHeapModel(HeapModel model);

}  // namespace orvo::bench
