// The librsvg, cairo and GLib calls of images/png_raster, forwarded to librsvg-2.so.2, which is
// opened when the first PNG is drawn (platform/lazy_library.h); cairo and GLib come with it as
// its own dependencies. Each function here has the name and the type that the libraries'
// headers declare, so png_raster is written as against the linked libraries; the program
// itself links none of them, and a command that draws no PNG never loads them.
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
  X(g_error_free) X(cairo_image_surface_create) X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_stride) X(cairo_surface_flush) X(cairo_surface_destroy) \
  X(cairo_surface_status) X(cairo_create) X(cairo_destroy)
// clang-format on

ORVO_LAZY_FUNCTION_TABLE(ORVO_RSVG_FUNCTIONS)

constinit LazyLibrary rsvg(
    "librsvg-2.so.2", kLazyFunctionNames, lazyFunctionSlots, errc::kEngine,
    "画 PNG 图片要用 librsvg-2.so.2（Debian 软件包 librsvg2-2），它无法载入");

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

cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height) {
  return ORVO_RSVG(cairo_image_surface_create)(format, width, height);
}

unsigned char* cairo_image_surface_get_data(cairo_surface_t* surface) {
  return ORVO_RSVG(cairo_image_surface_get_data)(surface);
}

int cairo_image_surface_get_stride(cairo_surface_t* surface) {
  return ORVO_RSVG(cairo_image_surface_get_stride)(surface);
}

void cairo_surface_flush(cairo_surface_t* surface) { ORVO_RSVG(cairo_surface_flush)(surface); }

void cairo_surface_destroy(cairo_surface_t* surface) { ORVO_RSVG(cairo_surface_destroy)(surface); }

cairo_status_t cairo_surface_status(cairo_surface_t* surface) {
  return ORVO_RSVG(cairo_surface_status)(surface);
}

cairo_t* cairo_create(cairo_surface_t* target) { return ORVO_RSVG(cairo_create)(target); }

void cairo_destroy(cairo_t* cr) { ORVO_RSVG(cairo_destroy)(cr); }

}  // extern "C"
