// The allocator's state in the benchmarks: the same for every chart, whatever ran before.
#pragma once

namespace orvo::bench {

// Makes glibc's malloc hand out every block of 128 KiB or more (a chart page's buffer) as
// fresh memory from the system and return it when freed, instead of a threshold that grows
// with what was freed before. Each chart page then starts from the same heap state, with
// the page faults a new page costs. Call once, before any benchmark runs.
void useFreshHeapPerChart();

}  // namespace orvo::bench
