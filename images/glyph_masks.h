// Chart texts drawn from coverage masks of their glyphs: each glyph of the chart face is filled
// from its outline once per scale and position within a pixel (in eighths, across and down)
// into a mask of its own, and every later use of it at that position blends the mask into the
// picture's pixels in black. Filling the outlines again for every label was most of the time
// of a chart with many labels; a text's masks are blended in a microsecond or two. The glyphs
// of one text are summed before they are blended, as one filled shape sums them, so a glyph
// stands at most a sixteenth of a pixel from where its outline falls and the picture is
// otherwise the one its outlines give.
//
// Thread safety: each thread keeps masks of its own (no locks); a thread's masks are dropped
// between texts when they pass a bound (4 MiB).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orvo {

class GlyphMasks {
 public:
  // This thread's masks.
  static GlyphMasks& forThread();

  // Blends `glyphs` of `font` in black into the pixels of `target`, an ARGB32 image surface
  // whose pixels are opaque. The glyphs' positions are in device pixels; `scale` is the
  // device pixels per pixel of `font`'s size (the font's own scale, 1 to 3).
  void draw(cairo_surface_t* target, cairo_scaled_font_t* font, int scale,
            const std::vector<cairo_glyph_t>& glyphs);

 private:
  // A glyph's coverage (0 to 255) over `width` x `height` device pixels, its top-left pixel
  // at (left, top) from the pixel of the glyph's origin.
  struct Mask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
  };

  // A glyph's mask and the surface pixel of its top-left corner.
  struct Placed {
    const Mask* mask;
    int left;
    int top;
  };

  // The mask of `glyph` at the phase (eighths of a pixel), made on first use. Stays valid
  // while the masks are not dropped (only between texts).
  const Mask& mask(cairo_scaled_font_t* font, int scale, unsigned long glyph, int phaseX,
                   int phaseY);
  // The masks of `glyphs` and where they go, into placed_.
  void place(cairo_scaled_font_t* font, int scale, const std::vector<cairo_glyph_t>& glyphs);

  // Node-based: a mask handed out stays where it is while others are added.
  std::unordered_map<uint64_t, Mask> masks_;
  size_t bytes_ = 0;
  std::vector<Placed> placed_;
  std::vector<uint16_t> sum_;  // the coverage of the text being drawn
};

}  // namespace orvo
