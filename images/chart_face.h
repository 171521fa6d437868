// The face the PNG of a chart draws its texts in: the first of the chart's font families
// (kChartFontFamily, render/svg_writer.h) that fontconfig finds, WenQuanYi Micro Hei where no
// SimSun is installed, through cairo's FreeType backend. It is looked up and loaded once per
// process, on the first PNG, and kept until exit; fontconfig's answer is remembered in the
// user's cache folder (images/chart_face_cache.h), so that a later process that finds it still
// valid does not read fontconfig's configuration again.
//
// Texts are drawn at 9pt (12 px at 96 dpi, as browsers and the SVG images draw them), without
// hinting, in the glyphs' own outlines: a text looks the same at every position and scale.
//
// Thread safety: every function may be called from several threads at once; the first calls
// wait for one lookup. The fonts are shared by every drawing (cairo locks them itself).
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// The size of chart texts in pixels.
inline constexpr double kChartTextPixels = 12;

class ChartFace {
 public:
  // The face, looked up and loaded on the first call. Raises a ScriptError (errc::kEngine)
  // when cairo cannot be loaded (images/cairo_library.cc) or fontconfig finds no face; every
  // later call tries again.
  static const ChartFace& get();

  ChartFace(const ChartFace&) = delete;
  ChartFace& operator=(const ChartFace&) = delete;

  // The font at kChartTextPixels for a drawing of `scale` device pixels per pixel (1 to 3).
  // Owned by the face.
  cairo_scaled_font_t* font(int scale) const;
  // The family name of the face fontconfig found (e.g. "WenQuanYi Micro Hei").
  const std::string& family() const { return family_; }

 private:
  ChartFace();
  ~ChartFace() = default;

  std::string family_;
  cairo_scaled_font_t* fonts_[3] = {};
};

// fontconfig's match for the chart's families: the one remembered in `cacheFile` while it is
// valid (images/chart_face_cache.h), else fontconfig's own, which is then remembered there
// ("" remembers nothing). The caller owns the pattern (FcPatternDestroy). Raises a
// ScriptError (errc::kEngine) when fontconfig finds no face.
FcPattern* matchChartFace(const std::string& cacheFile);

// The glyphs of `text` in `font`, the first glyph's origin at (0, 0), into `glyphs` (replaced);
// returns the text's advance (its width as the anchors place it). `text` is UTF-8 as the
// drawing shows it (chartDisplayText, images/chart_text.h).
double layoutGlyphs(cairo_scaled_font_t* font, std::string_view text,
                    std::vector<cairo_glyph_t>& glyphs);

}  // namespace orvo
