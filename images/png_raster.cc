// SVG to PNG: librsvg draws through cairo, images/png_encoder writes the PNG.
#include "images/png_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

#include "images/png_encoder.h"
#include "platform/error.h"
#include "platform/page_bounds.h"

namespace orvo {

namespace {

// Turns an SVG document into PNG bytes. svgToPng charges the page for the parse, parses, asks the
// document for its size, charges the pixels, then draws and encodes. Each charge comes before the
// memory it stands for is taken, and the objects that own resources free them on every exit, a
// raised error included. No state is shared between calls.
constexpr double kCssDpi = 96;
constexpr int32_t kInvalidArgument = 5;
// What librsvg holds for a document while it draws it, per byte of the document (measured:
// about 30 for charts of 1,000 to 50,000 bars, the text included).
constexpr size_t kParsedBytesPerSvgByte = 32;

struct HandleFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleFree>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Cairo = std::unique_ptr<cairo_t, CairoFree>;

// Takes ownership of `error`: its text is copied into the message before it is freed, and both
// happen before raise leaves the function. A null `error` leaves `what` alone as the message.
[[noreturn]] void raiseGError(GError* error, std::string_view what) {
  std::string message(what);
  if (error) {
    message += ": ";
    message += error->message;
    g_error_free(error);
  }
  raise(errc::kEngine, message);
}

Handle parse(std::string_view svg) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) raiseGError(error, "SVG 文档无法读取");
  // Must come before the size is asked for, since physical units are converted with it: 9pt
  // becomes 9 * 96 / 72 = 12 pixels.
  rsvg_handle_set_dpi(handle, kCssDpi);
  return Handle(handle);
}

// The document's size in pixels; a document without one fails.
void documentSize(RsvgHandle* handle, double& width, double& height) {
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    raise(errc::kEngine, "SVG 文档没有宽度和高度");
  }
}

}  // namespace

std::string svgToPng(std::string_view svgDocument, int scale) {
  if (scale < 1 || scale > 3) raise(kInvalidArgument, "scale 只能是 1、2 或 3");
  checkPageTime();
  if (svgDocument.size() > kMaxPngDocumentBytes) {
    raise(errc::kOutOfMemory, "图形太复杂，无法画成 PNG（SVG 文档最多 " +
                                  std::to_string(kMaxPngDocumentBytes >> 20) + " MB）");
  }
  // Declared before the handle, so it is destroyed after it and the bytes stay counted while the
  // parsed document lives. A document of 1 MiB counts as 32 MiB.
  const HeldPageBytes parsed(svgDocument.size() * kParsedBytesPerSvgByte);
  Handle handle = parse(svgDocument);
  double width = 0, height = 0;
  documentSize(handle.get(), width, height);
  const int pixelsWide = static_cast<int>(std::ceil(width)) * scale;
  const int pixelsHigh = static_cast<int>(std::ceil(height)) * scale;
  if (pixelsWide > kMaxPngSide || pixelsHigh > kMaxPngSide || pixelsWide < 1 || pixelsHigh < 1) {
    raise(errc::kOverflow, "图形太大或太小，无法画成 PNG（每边最多 " +
                               std::to_string(kMaxPngSide) + " 像素）");
  }
  const HeldPageBytes pixels(static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) * 4);
  checkPageTime();
  // Starts fully transparent and needs no white fill: the encoder writes uncovered pixels as they
  // look on white.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh));
  // Without memory for its pixels cairo gives a surface in an error state and no pixels.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    raise(errc::kOutOfMemory, "内存不足，无法画出 " + std::to_string(pixelsWide) + " x " +
                                  std::to_string(pixelsHigh) + " 像素的 PNG");
  }
  Cairo cr(cairo_create(surface.get()));
  // The viewport does the scaling, so the context needs no cairo_scale: a width of 100.2 at scale
  // 2 is rounded up to 101 and drawn 202 pixels wide.
  const RsvgRectangle viewport{0, 0, static_cast<double>(pixelsWide),
                               static_cast<double>(pixelsHigh)};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
    raiseGError(error, "SVG 文档无法画出");
  }
  // Finishes pending drawing before the encoder reads the pixels directly.
  cairo_surface_flush(surface.get());
  checkPageTime();
  std::string png = encodeOpaquePng(cairo_image_surface_get_data(surface.get()), pixelsWide,
                                    pixelsHigh, cairo_image_surface_get_stride(surface.get()));
  return png;
}

}  // namespace orvo
