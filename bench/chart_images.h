// The chart images in process: /chart.svg and /chart.png of the stored bar charts of the
// driver benchmarks (bench/tu_fixture.h), each a whole page of the in-memory host, and the
// ratio of a PNG to the SVG of the same chart (the PNG is drawn from the chart, not from the
// SVG; bench/images.sh sets the PNG beside gnuplot).
#pragma once

#include <vector>

#include "bench/ratio_report.h"

namespace orvo::bench {

// Registers chart_svg/N and chart_png/N for N of 10 and 1,000 rows.
void registerImageBenchmarks();

// PNG / SVG at each row count, without a target.
void addImageRatios(std::vector<Ratio>& out);

}  // namespace orvo::bench
