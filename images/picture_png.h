// The PNG of a chart picture (images/chart_picture.h): an image `scale` times the size of the
// area the picture covers, white where nothing is drawn, painted with cairo
// (images/picture_painter.h) and written by the fast encoder (images/png_encoder.h).
//
// Thread safety: may be called from several threads at once; every call has its own surface.
#pragma once

#include <string>

#include "images/chart_picture.h"

namespace orvo {

// The PNG bytes of `picture` within `frame` (page pixels, whole numbers: the covered area
// rounded outwards) at `scale` (1 to 3) device pixels per pixel. Fails with a ScriptError:
// overflow (6, "图形太大...") when a side would be more than kMaxPngSide or less than one
// pixel, out of memory (7) when the pixels cannot be allocated or, within a page
// (platform/page_bounds.h), do not fit beside what the page holds (they count while the PNG
// is drawn), an invalid argument (5) for a scale outside 1 to 3, the page's deadline error
// (looked at before drawing, while drawing and after it), and errc::kEngine when cairo cannot
// be loaded or no face found.
std::string picturePng(const ChartPicture& picture, const Box& frame, int scale);

}  // namespace orvo
