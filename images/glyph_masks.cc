// Glyph masks: filled once per glyph, scale and position within a pixel, blended many times.
#include "images/glyph_masks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace orvo {

namespace {

// Positions within a pixel a glyph is drawn at, in each direction.
constexpr int kPhases = 8;
static_assert(kPhases <= 16, "a phase has four bits of the key");
// The masks a thread keeps at most, in bytes of coverage.
constexpr size_t kKeptBytes = size_t{4} << 20;

uint64_t keyOf(unsigned long glyph, int scale, int phaseX, int phaseY) {
  return (static_cast<uint64_t>(glyph) << 16) | static_cast<uint64_t>(scale << 12) |
         static_cast<uint64_t>(phaseX << 6) | static_cast<uint64_t>(phaseY);
}

// `b` times `a` / 255, rounded as pixman rounds it.
inline uint32_t times(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// Black laid over `pixel` (premultiplied ARGB) with coverage `c`.
inline uint32_t blackOver(uint32_t pixel, uint32_t c) {
  const uint32_t keep = 255 - c;
  return (c + times(pixel >> 24, keep)) << 24 | times((pixel >> 16) & 0xFF, keep) << 16 |
         times((pixel >> 8) & 0xFF, keep) << 8 | times(pixel & 0xFF, keep);
}

// The whole pixel of a device coordinate and the phase within it the glyph is drawn at.
void splitPosition(double x, int& pixel, int& phase) {
  const double whole = std::floor(x);
  phase = static_cast<int>(std::lround((x - whole) * kPhases));
  pixel = static_cast<int>(whole) + phase / kPhases;
  phase %= kPhases;
}

}  // namespace

GlyphMasks& GlyphMasks::forThread() {
  thread_local GlyphMasks masks;
  return masks;
}

const GlyphMasks::Mask& GlyphMasks::mask(cairo_scaled_font_t* font, int scale, unsigned long glyph,
                                         int phaseX, int phaseY) {
  const uint64_t key = keyOf(glyph, scale, phaseX, phaseY);
  if (auto found = masks_.find(key); found != masks_.end()) return found->second;
  const cairo_glyph_t at{glyph, 0, 0};
  cairo_text_extents_t ink;
  cairo_scaled_font_glyph_extents(font, &at, 1, &ink);
  const double ox = static_cast<double>(phaseX) / kPhases;
  const double oy = static_cast<double>(phaseY) / kPhases;
  Mask m;
  if (ink.width > 0 && ink.height > 0) {
    // The ink's device pixels with one more on every side for the antialiased edge.
    m.left = static_cast<int>(std::floor(ox + ink.x_bearing * scale)) - 1;
    m.top = static_cast<int>(std::floor(oy + ink.y_bearing * scale)) - 1;
    m.width = static_cast<int>(std::ceil(ox + (ink.x_bearing + ink.width) * scale)) + 1 - m.left;
    m.height = static_cast<int>(std::ceil(oy + (ink.y_bearing + ink.height) * scale)) + 1 - m.top;
    // Black on white, as the glyph would be filled on the picture: its coverage is what the
    // white loses.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m.width, m.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_translate(cr, ox - m.left, oy - m.top);
    cairo_scale(cr, scale, scale);
    cairo_set_scaled_font(cr, font);
    cairo_glyph_path(cr, &at, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (data) {
      m.coverage.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
      for (int y = 0; y < m.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < m.width; ++x) {
          m.coverage[static_cast<size_t>(y) * static_cast<size_t>(m.width) +
                     static_cast<size_t>(x)] = static_cast<uint8_t>(255 - (row[x] & 0xFF));
        }
      }
    }
    cairo_surface_destroy(surface);
  }
  bytes_ += m.coverage.size() + sizeof(Mask);
  return masks_.emplace(key, std::move(m)).first->second;
}

void GlyphMasks::place(cairo_scaled_font_t* font, int scale,
                       const std::vector<cairo_glyph_t>& glyphs) {
  placed_.clear();
  for (const cairo_glyph_t& g : glyphs) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || std::abs(g.x) > 1e6 || std::abs(g.y) > 1e6) {
      continue;
    }
    int x = 0, y = 0, phaseX = 0, phaseY = 0;
    splitPosition(g.x, x, phaseX);
    splitPosition(g.y, y, phaseY);
    const Mask& m = mask(font, scale, g.index, phaseX, phaseY);
    if (!m.coverage.empty()) placed_.push_back({&m, x + m.left, y + m.top});
  }
}

void GlyphMasks::draw(cairo_surface_t* target, cairo_scaled_font_t* font, int scale,
                      const std::vector<cairo_glyph_t>& glyphs) {
  // Dropped between texts only: the masks placed for a text are in use until it is drawn.
  if (bytes_ > kKeptBytes) {
    masks_.clear();
    bytes_ = 0;
  }
  place(font, scale, glyphs);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  if (placed_.empty() || !data) return;
  // The text's area on the surface, where its glyphs' coverage is summed first: a pixel that
  // two glyphs share gets the sum of their parts, as when the text is filled as one shape.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const Placed& p : placed_) {
    left = std::min(left, p.left);
    top = std::min(top, p.top);
    right = std::max(right, p.left + p.mask->width);
    bottom = std::max(bottom, p.top + p.mask->height);
  }
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, cairo_image_surface_get_width(target));
  bottom = std::min(bottom, cairo_image_surface_get_height(target));
  if (right <= left || bottom <= top) return;
  const auto width = static_cast<size_t>(right - left);
  sum_.assign(width * static_cast<size_t>(bottom - top), 0);
  for (const Placed& p : placed_) {
    const Mask& m = *p.mask;
    for (int y = std::max(p.top, top); y < std::min(p.top + m.height, bottom); ++y) {
      const uint8_t* coverage = m.coverage.data() + static_cast<ptrdiff_t>(y - p.top) * m.width;
      uint16_t* sum = sum_.data() + static_cast<size_t>(y - top) * width;
      for (int x = std::max(p.left, left); x < std::min(p.left + m.width, right); ++x) {
        sum[x - left] = static_cast<uint16_t>(sum[x - left] + coverage[x - p.left]);
      }
    }
  }
  const int stride = cairo_image_surface_get_stride(target);
  for (int y = top; y < bottom; ++y) {
    auto* pixels = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    const uint16_t* sum = sum_.data() + static_cast<size_t>(y - top) * width;
    for (int x = left; x < right; ++x) {
      const uint32_t c = std::min<uint32_t>(sum[x - left], 255);
      if (c != 0) pixels[x] = blackOver(pixels[x], c);
    }
  }
  cairo_surface_mark_dirty(target);
}

}  // namespace orvo
