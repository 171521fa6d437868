// The cairo and fontconfig calls of the PNG drawing, forwarded to libcairo.so.2, which is opened
// when the first PNG is drawn (platform/lazy_library.h). fontconfig and FreeType come with it as
// its own dependencies, and the fontconfig functions are looked up through it. Each function
// here has the name and the type that the libraries' headers declare, so the drawing is written
// as against the linked libraries; the program itself links none of them, and a command that
// draws no PNG never loads them.
//
// A call that the drawing starts to use needs its name in the list below and a forwarder below
// (the link fails with an undefined reference until it has them).
//
// Thread safety: every forwarder may run on several threads at once, as the function it
// forwards to may on objects of its own thread (and on the shared font objects, which cairo
// locks itself).
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>

#include "platform/error.h"
#include "platform/lazy_library.h"

namespace orvo {
namespace {

// clang-format off
#define ORVO_CAIRO_FUNCTIONS(X) \
  X(cairo_image_surface_create) X(cairo_image_surface_create_for_data) X(cairo_format_stride_for_width) X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_stride) X(cairo_surface_flush) X(cairo_surface_mark_dirty) X(cairo_image_surface_get_width) X(cairo_image_surface_get_height) X(cairo_get_target) X(cairo_get_matrix) X(cairo_surface_mark_dirty_rectangle) X(cairo_surface_get_type) X(cairo_image_surface_get_format) X(cairo_surface_destroy) \
  X(cairo_surface_status) X(cairo_create) X(cairo_destroy) X(cairo_status) X(cairo_save) \
  X(cairo_restore) X(cairo_scale) X(cairo_translate) X(cairo_set_source_rgb) \
  X(cairo_set_source) X(cairo_paint) X(cairo_new_path) X(cairo_move_to) X(cairo_line_to) \
  X(cairo_close_path) X(cairo_rectangle) X(cairo_arc) X(cairo_arc_negative) \
  X(cairo_path_extents) X(cairo_fill) X(cairo_fill_preserve) X(cairo_stroke) \
  X(cairo_set_line_width) X(cairo_set_line_join) X(cairo_set_miter_limit) X(cairo_set_dash) \
  X(cairo_pattern_create_linear) X(cairo_pattern_add_color_stop_rgb) \
  X(cairo_pattern_set_matrix) X(cairo_pattern_destroy) X(cairo_set_scaled_font) \
  X(cairo_glyph_path) X(cairo_scaled_font_create) X(cairo_scaled_font_status) \
  X(cairo_scaled_font_destroy) X(cairo_scaled_font_text_to_glyphs) \
  X(cairo_scaled_font_glyph_extents) X(cairo_glyph_free) X(cairo_font_options_create) \
  X(cairo_font_options_destroy) X(cairo_font_options_set_hint_style) \
  X(cairo_font_options_set_hint_metrics) X(cairo_ft_font_face_create_for_pattern) \
  X(cairo_font_face_status) X(cairo_font_face_destroy) X(FcPatternCreate) \
  X(FcPatternAddString) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) \
  X(FcPatternGetString) X(FcPatternDestroy) X(FcNameParse) X(FcNameUnparse) X(FcStrFree) \
  X(FcGetVersion) X(FcConfigGetConfigFiles) X(FcConfigGetConfigDirs) X(FcConfigGetFontDirs) \
  X(FcStrListNext) X(FcStrListDone) X(FcPatternEqual) X(FcPatternDuplicate) X(FcPatternDel)
// clang-format on

ORVO_LAZY_FUNCTION_TABLE(ORVO_CAIRO_FUNCTIONS)

constinit LazyLibrary cairo("libcairo.so.2", kLazyFunctionNames, lazyFunctionSlots, errc::kEngine,
                            "画 PNG 图片要用 libcairo.so.2（Debian 软件包 libcairo2），它无法载入");

}  // namespace
}  // namespace orvo

// The library function `name`, with the type of its declaration.
#define ORVO_CAIRO(name) (reinterpret_cast<decltype(&::name)>(orvo::cairo.function(orvo::k_##name)))

extern "C" {

// The call goes through ORVO_CAIRO because the plain name here means this forwarder itself, which
// would recurse without end. The surface returned is the caller's, to be given back with
// cairo_surface_destroy.
cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height) {
  return ORVO_CAIRO(cairo_image_surface_create)(format, width, height);
}

// Cairo draws into `data` without taking it over: the buffer must hold `stride` times `height`
// bytes and outlive the surface.
cairo_surface_t* cairo_image_surface_create_for_data(unsigned char* data, cairo_format_t format,
                                                     int width, int height, int stride) {
  return ORVO_CAIRO(cairo_image_surface_create_for_data)(data, format, width, height, stride);
}

// Bytes per row, rounded up to a multiple of four: width 10 in ARGB32 gives 40, width 5 in A8
// gives 8. The answer is -1 for a bad format or too large a width, so test it before sizing a
// buffer.
int cairo_format_stride_for_width(cairo_format_t format, int width) {
  return ORVO_CAIRO(cairo_format_stride_for_width)(format, width);
}

// The pixels stay the surface's own and go with it; null comes back for a surface that is not an
// image.
unsigned char* cairo_image_surface_get_data(cairo_surface_t* surface) {
  return ORVO_CAIRO(cairo_image_surface_get_data)(surface);
}

// Counted in bytes, so a uint32_t pointer steps a row by a quarter of it.
int cairo_image_surface_get_stride(cairo_surface_t* surface) {
  return ORVO_CAIRO(cairo_image_surface_get_stride)(surface);
}

// Due after pixels are written directly; without it cairo may go on using what it remembers of the
// old contents.
void cairo_surface_mark_dirty(cairo_surface_t* surface) {
  ORVO_CAIRO(cairo_surface_mark_dirty)(surface);
}

int cairo_image_surface_get_width(cairo_surface_t* surface) {
  return ORVO_CAIRO(cairo_image_surface_get_width)(surface);
}

int cairo_image_surface_get_height(cairo_surface_t* surface) {
  return ORVO_CAIRO(cairo_image_surface_get_height)(surface);
}

// A borrowed pointer: the context keeps its reference, so the caller must not destroy the surface
// on account of this call.
cairo_surface_t* cairo_get_target(cairo_t* cr) { return ORVO_CAIRO(cairo_get_target)(cr); }

void cairo_get_matrix(cairo_t* cr, cairo_matrix_t* matrix) {
  ORVO_CAIRO(cairo_get_matrix)(cr, matrix);
}

// The rectangle is in device pixels, whatever the context's transform, and must take in every
// pixel written directly.
void cairo_surface_mark_dirty_rectangle(cairo_surface_t* surface, int x, int y, int width,
                                        int height) {
  ORVO_CAIRO(cairo_surface_mark_dirty_rectangle)(surface, x, y, width, height);
}

cairo_surface_type_t cairo_surface_get_type(cairo_surface_t* surface) {
  return ORVO_CAIRO(cairo_surface_get_type)(surface);
}

cairo_format_t cairo_image_surface_get_format(cairo_surface_t* surface) {
  return ORVO_CAIRO(cairo_image_surface_get_format)(surface);
}

// Comes before direct access to the pixels, so that drawing still pending is in them: flush, read
// or write, then mark dirty.
void cairo_surface_flush(cairo_surface_t* surface) { ORVO_CAIRO(cairo_surface_flush)(surface); }

void cairo_surface_destroy(cairo_surface_t* surface) { ORVO_CAIRO(cairo_surface_destroy)(surface); }

// A failed create call returns an object in an error state, not null, so this status is what tells
// failure from success.
cairo_status_t cairo_surface_status(cairo_surface_t* surface) {
  return ORVO_CAIRO(cairo_surface_status)(surface);
}

// The context takes its own reference to the target, so the caller may drop its own while the
// context still draws.
cairo_t* cairo_create(cairo_surface_t* target) { return ORVO_CAIRO(cairo_create)(target); }

void cairo_destroy(cairo_t* cr) { ORVO_CAIRO(cairo_destroy)(cr); }

// Errors stick: after the first one the context ignores further drawing, so one check after a run
// of calls catches a failure in any of them.
cairo_status_t cairo_status(cairo_t* cr) { return ORVO_CAIRO(cairo_status)(cr); }

// Each save needs its restore, and a restore without one puts the context in error. The current
// path is not part of what is saved.
void cairo_save(cairo_t* cr) { ORVO_CAIRO(cairo_save)(cr); }

void cairo_restore(cairo_t* cr) { ORVO_CAIRO(cairo_restore)(cr); }

void cairo_scale(cairo_t* cr, double sx, double sy) { ORVO_CAIRO(cairo_scale)(cr, sx, sy); }

// The newest transform applies first to a point: after scale by 2 then translate by 10, x = 0
// lands at 20; in the other order it lands at 10.
void cairo_translate(cairo_t* cr, double tx, double ty) { ORVO_CAIRO(cairo_translate)(cr, tx, ty); }

void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue) {
  ORVO_CAIRO(cairo_set_source_rgb)(cr, red, green, blue);
}

// The context holds a reference to the pattern, so the caller may destroy its own straight away.
// The transform in force at this call fixes where the pattern lies.
void cairo_set_source(cairo_t* cr, cairo_pattern_t* source) {
  ORVO_CAIRO(cairo_set_source)(cr, source);
}

void cairo_paint(cairo_t* cr) { ORVO_CAIRO(cairo_paint)(cr); }

// Needed where a path was kept, as by cairo_fill_preserve; otherwise the next shape would be added
// to the old one.
void cairo_new_path(cairo_t* cr) { ORVO_CAIRO(cairo_new_path)(cr); }

void cairo_move_to(cairo_t* cr, double x, double y) { ORVO_CAIRO(cairo_move_to)(cr, x, y); }

void cairo_line_to(cairo_t* cr, double x, double y) { ORVO_CAIRO(cairo_line_to)(cr, x, y); }

// Joins the last point to the first with a corner; a line merely drawn back to the start would
// leave two capped ends there.
void cairo_close_path(cairo_t* cr) { ORVO_CAIRO(cairo_close_path)(cr); }

void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height) {
  ORVO_CAIRO(cairo_rectangle)(cr, x, y, width, height);
}

// Angles are in radians and the sweep runs towards larger ones: from 0 to -π/2, the end is raised
// to 3π/2 and three quarters of the circle are drawn.
void cairo_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2) {
  ORVO_CAIRO(cairo_arc)(cr, xc, yc, radius, angle1, angle2);
}

// Sweeps towards smaller angles, so 0 to -π/2 is the quarter circle that cairo_arc would leave
// out.
void cairo_arc_negative(cairo_t* cr, double xc, double yc, double radius, double angle1,
                        double angle2) {
  ORVO_CAIRO(cairo_arc_negative)(cr, xc, yc, radius, angle1, angle2);
}

// The path's own bounds in user coordinates: line width is not counted, and an empty path gives
// four zeros.
void cairo_path_extents(cairo_t* cr, double* x1, double* y1, double* x2, double* y2) {
  ORVO_CAIRO(cairo_path_extents)(cr, x1, y1, x2, y2);
}

void cairo_fill(cairo_t* cr) { ORVO_CAIRO(cairo_fill)(cr); }

// Keeps the path, so that a stroke can outline the same shape; cairo_fill and cairo_stroke both
// clear it.
void cairo_fill_preserve(cairo_t* cr) { ORVO_CAIRO(cairo_fill_preserve)(cr); }

void cairo_stroke(cairo_t* cr) { ORVO_CAIRO(cairo_stroke)(cr); }

// Measured in user space as it stands at the stroke, not at this call, so a scale set in between
// changes the line drawn.
void cairo_set_line_width(cairo_t* cr, double width) {
  ORVO_CAIRO(cairo_set_line_width)(cr, width);
}

void cairo_set_line_join(cairo_t* cr, cairo_line_join_t line_join) {
  ORVO_CAIRO(cairo_set_line_join)(cr, line_join);
}

// Applies to mitred joins only: with a limit of 10, corners sharper than about 11 degrees are cut
// off flat.
void cairo_set_miter_limit(cairo_t* cr, double limit) {
  ORVO_CAIRO(cairo_set_miter_limit)(cr, limit);
}

// Zero dashes mean a solid line, and a single length serves for both dash and gap. A negative
// length, or lengths that are all zero, put the context in error.
void cairo_set_dash(cairo_t* cr, const double* dashes, int num_dashes, double offset) {
  ORVO_CAIRO(cairo_set_dash)(cr, dashes, num_dashes, offset);
}

cairo_pattern_t* cairo_pattern_create_linear(double x0, double y0, double x1, double y1) {
  return ORVO_CAIRO(cairo_pattern_create_linear)(x0, y0, x1, y1);
}

// Offsets run from 0 at the gradient's first point to 1 at its second.
void cairo_pattern_add_color_stop_rgb(cairo_pattern_t* pattern, double offset, double red,
                                      double green, double blue) {
  ORVO_CAIRO(cairo_pattern_add_color_stop_rgb)(pattern, offset, red, green, blue);
}

// The matrix leads from user space to pattern space, the reverse of what one may expect: a scale
// of 2 here makes the gradient look half as large.
void cairo_pattern_set_matrix(cairo_pattern_t* pattern, const cairo_matrix_t* matrix) {
  ORVO_CAIRO(cairo_pattern_set_matrix)(pattern, matrix);
}

void cairo_pattern_destroy(cairo_pattern_t* pattern) { ORVO_CAIRO(cairo_pattern_destroy)(pattern); }

void cairo_set_scaled_font(cairo_t* cr, const cairo_scaled_font_t* scaled_font) {
  ORVO_CAIRO(cairo_set_scaled_font)(cr, scaled_font);
}

// Only adds the glyphs' outlines to the path; nothing shows until a fill or stroke.
void cairo_glyph_path(cairo_t* cr, const cairo_glyph_t* glyphs, int num_glyphs) {
  ORVO_CAIRO(cairo_glyph_path)(cr, glyphs, num_glyphs);
}

// Glyphs are measured and hinted for `font_matrix` and `ctm` together, so a font made for one
// scale does not suit a context at another.
cairo_scaled_font_t* cairo_scaled_font_create(cairo_font_face_t* font_face,
                                              const cairo_matrix_t* font_matrix,
                                              const cairo_matrix_t* ctm,
                                              const cairo_font_options_t* options) {
  return ORVO_CAIRO(cairo_scaled_font_create)(font_face, font_matrix, ctm, options);
}

cairo_status_t cairo_scaled_font_status(cairo_scaled_font_t* scaled_font) {
  return ORVO_CAIRO(cairo_scaled_font_status)(scaled_font);
}

void cairo_scaled_font_destroy(cairo_scaled_font_t* scaled_font) {
  ORVO_CAIRO(cairo_scaled_font_destroy)(scaled_font);
}

// With `*glyphs` null on entry cairo allocates the array, which the caller frees with
// cairo_glyph_free. A null `clusters` skips the mapping from text to glyphs.
cairo_status_t cairo_scaled_font_text_to_glyphs(cairo_scaled_font_t* scaled_font, double x,
                                                double y, const char* utf8, int utf8_len,
                                                cairo_glyph_t** glyphs, int* num_glyphs,
                                                cairo_text_cluster_t** clusters, int* num_clusters,
                                                cairo_text_cluster_flags_t* cluster_flags) {
  return ORVO_CAIRO(cairo_scaled_font_text_to_glyphs)(
      scaled_font, x, y, utf8, utf8_len, glyphs, num_glyphs, clusters, num_clusters, cluster_flags);
}

void cairo_scaled_font_glyph_extents(cairo_scaled_font_t* scaled_font, const cairo_glyph_t* glyphs,
                                     int num_glyphs, cairo_text_extents_t* extents) {
  ORVO_CAIRO(cairo_scaled_font_glyph_extents)(scaled_font, glyphs, num_glyphs, extents);
}

void cairo_glyph_free(cairo_glyph_t* glyphs) { ORVO_CAIRO(cairo_glyph_free)(glyphs); }

cairo_font_options_t* cairo_font_options_create(void) {
  return ORVO_CAIRO(cairo_font_options_create)();
}

void cairo_font_options_destroy(cairo_font_options_t* options) {
  ORVO_CAIRO(cairo_font_options_destroy)(options);
}

void cairo_font_options_set_hint_style(cairo_font_options_t* options,
                                       cairo_hint_style_t hint_style) {
  ORVO_CAIRO(cairo_font_options_set_hint_style)(options, hint_style);
}

// Whether advances are rounded to whole device pixels, which decides if text widths keep their
// proportions across scales.
void cairo_font_options_set_hint_metrics(cairo_font_options_t* options,
                                         cairo_hint_metrics_t hint_metrics) {
  ORVO_CAIRO(cairo_font_options_set_hint_metrics)(options, hint_metrics);
}

cairo_font_face_t* cairo_ft_font_face_create_for_pattern(FcPattern* pattern) {
  return ORVO_CAIRO(cairo_ft_font_face_create_for_pattern)(pattern);
}

cairo_status_t cairo_font_face_status(cairo_font_face_t* font_face) {
  return ORVO_CAIRO(cairo_font_face_status)(font_face);
}

void cairo_font_face_destroy(cairo_font_face_t* font_face) {
  ORVO_CAIRO(cairo_font_face_destroy)(font_face);
}

FcPattern* FcPatternCreate(void) { return ORVO_CAIRO(FcPatternCreate)(); }

FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s) {
  return ORVO_CAIRO(FcPatternAddString)(p, object, s);
}

// First of the steps before FcFontMatch: this applies the configuration's rules,
// FcDefaultSubstitute fills what is left unset, and a match without both can pick the wrong font.
// A null `config` means the current one.
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind) {
  return ORVO_CAIRO(FcConfigSubstitute)(config, p, kind);
}

void FcDefaultSubstitute(FcPattern* pattern) { ORVO_CAIRO(FcDefaultSubstitute)(pattern); }

// The result is a new pattern, which the caller destroys apart from the one it asked with.
FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result) {
  return ORVO_CAIRO(FcFontMatch)(config, p, result);
}

// The string handed back lives inside the pattern: it must not be freed, nor used after
// FcPatternDestroy.
FcResult FcPatternGetString(const FcPattern* p, const char* object, int n, FcChar8** s) {
  return ORVO_CAIRO(FcPatternGetString)(p, object, n, s);
}

void FcPatternDestroy(FcPattern* p) { ORVO_CAIRO(FcPatternDestroy)(p); }

FcPattern* FcNameParse(const FcChar8* name) { return ORVO_CAIRO(FcNameParse)(name); }

// The text is allocated for the caller, who releases it with FcStrFree.
FcChar8* FcNameUnparse(FcPattern* pat) { return ORVO_CAIRO(FcNameUnparse)(pat); }

void FcStrFree(FcChar8* s) { ORVO_CAIRO(FcStrFree)(s); }

// One number: major times 10000, plus minor times 100, plus revision.
int FcGetVersion(void) { return ORVO_CAIRO(FcGetVersion)(); }

FcStrList* FcConfigGetConfigFiles(FcConfig* config) {
  return ORVO_CAIRO(FcConfigGetConfigFiles)(config);
}

FcStrList* FcConfigGetConfigDirs(FcConfig* config) {
  return ORVO_CAIRO(FcConfigGetConfigDirs)(config);
}

FcStrList* FcConfigGetFontDirs(FcConfig* config) { return ORVO_CAIRO(FcConfigGetFontDirs)(config); }

// Null marks the end of the list. The strings belong to the list, so copy what is needed before
// FcStrListDone.
FcChar8* FcStrListNext(FcStrList* list) { return ORVO_CAIRO(FcStrListNext)(list); }

void FcStrListDone(FcStrList* list) { ORVO_CAIRO(FcStrListDone)(list); }

FcBool FcPatternEqual(const FcPattern* pa, const FcPattern* pb) {
  return ORVO_CAIRO(FcPatternEqual)(pa, pb);
}

// A deep copy, so FcPatternDel on it leaves the original as it was.
FcPattern* FcPatternDuplicate(const FcPattern* p) { return ORVO_CAIRO(FcPatternDuplicate)(p); }

FcBool FcPatternDel(FcPattern* p, const char* object) {
  return ORVO_CAIRO(FcPatternDel)(p, object);
}

}  // extern "C"
