// The chart face: fontconfig's match for the chart's families (remembered across processes,
// images/chart_face_cache.h), one cairo font per scale.
#include "images/chart_face.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <climits>
#include <memory>

#include "images/chart_face_cache.h"
#include "platform/error.h"
#include "render/svg_writer.h"

namespace orvo {

namespace {

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// The chart's families in their order of preference, as the match starts from them.
FcPattern* chartFamilies() {
  FcPattern* wanted = FcPatternCreate();
  if (!wanted) raise(errc::kOutOfMemory);
  std::string_view families = kChartFontFamily;
  while (!families.empty()) {
    const size_t comma = families.find(',');
    const std::string family(families.substr(0, comma));
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    families = comma == std::string_view::npos ? std::string_view() : families.substr(comma + 1);
  }
  return wanted;
}

// The best face fontconfig has for the chart's families.
FcPattern* matchChartFamilies() {
  FcPattern* wanted = chartFamilies();
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  if (!match) raise(errc::kEngine, "画 PNG 图片没有可用的字体（fontconfig 没有找到任何字体）");
  return match;
}

std::string familyOf(const FcPattern* match) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch || !family) return "";
  return reinterpret_cast<const char*>(family);
}

// The font of `face` at kChartTextPixels, unhinted, for `scale` device pixels per pixel.
cairo_scaled_font_t* scaledFont(cairo_font_face_t* face, int scale) {
  const cairo_matrix_t size{kChartTextPixels, 0, 0, kChartTextPixels, 0, 0};
  const cairo_matrix_t device{static_cast<double>(scale), 0, 0, static_cast<double>(scale), 0, 0};
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &device, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(font);
    raise(errc::kEngine, "画 PNG 图片的字体无法载入");
  }
  return font;
}

}  // namespace

FcPattern* matchChartFace(const std::string& cacheFile) {
  // The remembered answer's key: the families with fontconfig's defaults (language, program
  // name), which need no configuration.
  const std::unique_ptr<FcPattern, PatternFree> wanted(chartFamilies());
  FcDefaultSubstitute(wanted.get());
  if (FcPattern* remembered = rememberedFace(cacheFile, wanted.get())) return remembered;
  std::unique_ptr<FcPattern, PatternFree> match(matchChartFamilies());
  rememberFace(cacheFile, wanted.get(), match.get());
  return match.release();
}

ChartFace::ChartFace() {
  FcPattern* match = matchChartFace(chartFaceCacheFile());
  family_ = familyOf(match);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);  // cairo keeps what it needs of it
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    raise(errc::kEngine, "画 PNG 图片的字体无法载入");
  }
  try {
    for (int scale = 1; scale <= 3; ++scale) fonts_[scale - 1] = scaledFont(face, scale);
  } catch (...) {
    for (cairo_scaled_font_t* font : fonts_) {
      if (font) cairo_scaled_font_destroy(font);
    }
    cairo_font_face_destroy(face);
    throw;
  }
  cairo_font_face_destroy(face);  // the fonts hold it
}

const ChartFace& ChartFace::get() {
  // Made on the first call that succeeds and never destroyed, so that no exit-time destructor
  // races a drawing on another thread. A call that fails leaves the next one to try again.
  static const ChartFace* const face = new ChartFace();
  return *face;
}

cairo_scaled_font_t* ChartFace::font(int scale) const {
  return fonts_[scale < 1 ? 0 : scale > 3 ? 2 : scale - 1];
}

double layoutGlyphs(cairo_scaled_font_t* font, std::string_view text,
                    std::vector<cairo_glyph_t>& glyphs) {
  // No more glyphs than characters: the buffer given is large enough for cairo to fill. (No
  // page holds a text of more than a quarter of what an int counts.)
  if (text.size() > static_cast<size_t>(INT_MAX / 4)) text = {};
  glyphs.resize(text.size());
  cairo_glyph_t* filled = glyphs.data();
  int count = static_cast<int>(glyphs.size());
  if (text.empty() || cairo_scaled_font_text_to_glyphs(
                          font, 0, 0, text.data(), static_cast<int>(text.size()), &filled, &count,
                          nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
    glyphs.clear();
    return 0;
  }
  if (filled != glyphs.data()) {  // cairo made a buffer of its own after all
    glyphs.assign(filled, filled + count);
    cairo_glyph_free(filled);
  }
  glyphs.resize(static_cast<size_t>(count));
  if (glyphs.empty()) return 0;
  cairo_text_extents_t last;
  cairo_scaled_font_glyph_extents(font, &glyphs.back(), 1, &last);
  return glyphs.back().x + last.x_advance;
}

}  // namespace orvo
