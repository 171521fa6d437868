// The allocator's state in the benchmarks: the same for every chart, whatever ran before.
#pragma once

#include <string_view>

namespace orvo::bench {

// kFreshPage: glibc's malloc hands out every block of 128 KiB or more as fresh memory from the
// system and returns it when freed, instead of a threshold that grows with what was freed
// before. Each chart then starts from the same heap state, with the page faults, clearing and
// unmapping that new memory costs. The page's text is the exception, as in the server: the
// bench host hands it back to the page-text pool once the page is finished, as the HTTP host
// does once the answer is sent (platform/page_text_pool.h), so the next page writes into kept
// memory, as the same-bytes floor does; so do the SVG writer's buffers, which the writer keeps
// for the next chart of its thread.
// kServer: glibc's thresholds left as they are, as in the server, which never sets them:
// once a page's buffer has been freed, the threshold rises to its size (up to 32 MiB) and the
// next pages of that size are carved from the heap, reusing the memory of those before them.
enum class HeapModel { kFreshPage, kServer };

// The model named by `name` ("fresh" or "server"); false when it names neither.
bool heapModelNamed(std::string_view name, HeapModel& model);

// Sets `model` up. Call once, before any benchmark runs.
void useHeapModel(HeapModel model);

}  // namespace orvo::bench
