// The librsvg and GLib calls of images/png_raster, forwarded to librsvg-2.so.2, which is opened
// when the first SVG document is rasterised (platform/lazy_library.h); GLib comes with it as
// its own dependency, cairo through images/cairo_library.cc. Each function here has the name
// and the type that the libraries' headers declare, so png_raster is written as against the
// linked libraries; the program itself links none of them, and a command that rasterises no
// SVG document never loads them.
//
// A call that png_raster starts to use needs its name in the list below and a forwarder below
// (the link fails with an undefined reference until it has them).
//
// Thread safety: every forwarder may run on several threads at once, as the function it
// forwards to may on objects of its own thread.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <array>

#include "platform/error.h"
#include "platform/lazy_library.h"

namespace orvo {
namespace {

// clang-format off
#define ORVO_RSVG_FUNCTIONS(X) \
  X(rsvg_handle_new_from_data) X(rsvg_handle_set_dpi) \
  X(rsvg_handle_get_intrinsic_size_in_pixels) X(rsvg_handle_render_document) X(g_object_unref) \
  X(g_error_free)
// clang-format on

ORVO_LAZY_FUNCTION_TABLE(ORVO_RSVG_FUNCTIONS)

constinit LazyLibrary rsvg(
    "librsvg-2.so.2", kLazyFunctionNames, lazyFunctionSlots, errc::kEngine,
    "把 SVG 文档画成 PNG 要用 librsvg-2.so.2（Debian 软件包 librsvg2-2），它无法载入");

}  // namespace
}  // namespace orvo

// The library function `name`, with the type of its declaration.
#define ORVO_RSVG(name) (reinterpret_cast<decltype(&::name)>(orvo::rsvg.function(orvo::k_##name)))

extern "C" {

RsvgHandle* rsvg_handle_new_from_data(const guint8* data, gsize size, GError** error) {
  return ORVO_RSVG(rsvg_handle_new_from_data)(data, size, error);
}

void rsvg_handle_set_dpi(RsvgHandle* handle, double dpi) {
  ORVO_RSVG(rsvg_handle_set_dpi)(handle, dpi);
}

gboolean rsvg_handle_get_intrinsic_size_in_pixels(RsvgHandle* handle, gdouble* width,
                                                  gdouble* height) {
  return ORVO_RSVG(rsvg_handle_get_intrinsic_size_in_pixels)(handle, width, height);
}

gboolean rsvg_handle_render_document(RsvgHandle* handle, cairo_t* cr, const RsvgRectangle* viewport,
                                     GError** error) {
  return ORVO_RSVG(rsvg_handle_render_document)(handle, cr, viewport, error);
}

void g_object_unref(gpointer object) { ORVO_RSVG(g_object_unref)(object); }

void g_error_free(GError* error) { ORVO_RSVG(g_error_free)(error); }

}  // extern "C"
