// The outline of a box stroked straight into an image surface's pixels in one opaque colour,
// as cairo strokes a closed rectangle with square (mitred) corners: the box grown by half the
// line's width less the box shrunk by it, each pixel laid over by the share of its area between
// the two, to the pixel as cairo works it out (its coordinates in 1/256 of a pixel, the share
// cut to 1/256). The front of every bar and most boxes of a chart are outlined so.
//
// Thread safety: paints on the caller's target only.
#pragma once

#include <cstdint>

#include "images/hidden_pixels.h"
#include "images/pixel_target.h"
#include "render/shape_geometry.h"

namespace orvo {

// Strokes the outline of `box` (device pixels of `target`: its corner and its size, each rounded
// to 1/256 as cairo rounds a rectangle's; width and height positive) with a
// line `lineX` device pixels wide on its left and right sides and `lineY` on its top and bottom
// (both positive) in the opaque pixel `colour`, on the part of it within the surface less the
// pixels of `hidden` (which the caller paints over whole later), and sets `painted` to the
// pixels it may have written. Returns false, painting nothing, when a side is
// not finite or lies beyond kMaxDeviceCoordinate (the caller strokes it through cairo).
bool strokeBoxFrame(const PixelTarget& target, const Box& box, double lineX, double lineY,
                    uint32_t colour, const HiddenPixels& hidden, PixelBox& painted);

}  // namespace orvo
