// A rectangle filled with a linear gradient, written straight into an image surface's pixels
// when its edges fall on whole device pixels: each pixel gets the gradient's colour at its
// centre (to within a step of a channel of what cairo paints), without the per-pixel work of
// cairo's general gradient source. A chart's plot background is such a rectangle, and the
// largest shape of most charts: it was a third of the time of a small chart's PNG.
//
// Thread safety: paints on the caller's surface only.
#pragma once

#include <cairo.h>

#include "images/chart_picture.h"

namespace orvo {

// Fills `box` (in the user space of `cr`; its size positive) with the gradient `fill` over that
// box, when `cr` draws onto an ARGB32 image surface through a scale and a translation only and
// the box's edges are whole device pixels within the surface; returns false, painting nothing,
// otherwise (the caller paints it through cairo).
bool fillGradientRect(cairo_t* cr, const Box& box, const PictureFill& fill);

}  // namespace orvo
