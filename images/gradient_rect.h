// A rectangle filled with a linear gradient, written straight into an image surface's pixels:
// each pixel gets the gradient's colour at its centre, laid over what is there by how much of
// the pixel the rectangle covers (within a step of a channel of what cairo paints), without
// the per-pixel work of cairo's general gradient source. A chart's plot background is such a
// rectangle, the largest shape of most charts (a third of a small chart's time), and so is the
// front of every bar.
//
// Thread safety: paints on the caller's surface only.
#pragma once

#include <cairo.h>

#include "images/chart_picture.h"
#include "images/hidden_pixels.h"

namespace orvo {

// Fills `box` (in the user space of `cr`; its size positive) with the gradient `fill` over that
// box, on the part of it within the surface, when `cr` draws onto an ARGB32 image surface
// through a scale and a translation only; returns false, painting nothing, otherwise (the
// caller paints it through cairo). The surface's pixels must be opaque.
bool fillGradientRect(cairo_t* cr, const Box& box, const PictureFill& fill);
// The same, leaving out the pixels of `hidden` (device pixels that the caller paints over whole
// later) where the gradient is vertical, one colour a row.
bool fillGradientRect(cairo_t* cr, const Box& box, const PictureFill& fill,
                      const HiddenPixels& hidden);

}  // namespace orvo
