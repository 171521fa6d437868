// Paints a ChartPicture (images/chart_picture.h) with cairo: its layers in order, each layer's
// shapes in the order they were added, as the SVG images draw the same shapes: fills and
// strokes of 1 px (series lines in their own width and dash), miters cut at 4 widths,
// gradients over each shape's bounding box, texts in the chart face (images/chart_face.h) in
// black, their baseline through their anchor, from masks of their glyphs
// (images/glyph_masks.h).
//
// Thread safety: paints on the caller's context only; may run on several threads at once.
#pragma once

#include <cairo.h>

#include "images/chart_picture.h"

namespace orvo {

// Paints `picture` onto `cr`, an image surface's context whose user space is the page's pixels
// through a scale of `scale` (1 to 3) and a translation, with texts in `font` (the chart face
// at that scale). Looks at the page's deadline every so many shapes; a deadline error leaves
// the painting unfinished.
void paintPicture(cairo_t* cr, const ChartPicture& picture, cairo_scaled_font_t* font, int scale);

}  // namespace orvo
