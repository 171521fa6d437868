// A picture onto a white image surface, then into PNG.
#include "images/picture_png.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "images/chart_face.h"
#include "images/picture_painter.h"
#include "images/png_encoder.h"
#include "platform/error.h"
#include "platform/page_bounds.h"

namespace orvo {

namespace {

constexpr int32_t kInvalidArgument = 5;

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Cairo = std::unique_ptr<cairo_t, CairoFree>;

// A side of the image in device pixels; fails when it is too large or too small.
int sideOf(double pixels, int scale) {
  if (!(pixels >= 1) || pixels * scale > kMaxPngSide) {
    raise(errc::kOverflow,
          "图形太大或太小，无法画成 PNG（每边最多 " + std::to_string(kMaxPngSide) + " 像素）");
  }
  return static_cast<int>(std::ceil(pixels)) * scale;
}

Surface imageSurface(int width, int height) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Without memory for its pixels cairo gives a surface in an error state and no pixels.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    raise(errc::kOutOfMemory, "内存不足，无法画出 " + std::to_string(width) + " x " +
                                  std::to_string(height) + " 像素的 PNG");
  }
  return surface;
}

}  // namespace

std::string picturePng(const ChartPicture& picture, const Box& frame, int scale) {
  if (scale < 1 || scale > 3) raise(kInvalidArgument, "scale 只能是 1、2 或 3");
  checkPageTime();
  const int width = sideOf(frame.width, scale);
  const int height = sideOf(frame.height, scale);
  const ChartFace& face = ChartFace::get();
  const HeldPageBytes pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  Surface surface = imageSurface(width, height);
  {
    Cairo cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), -frame.left, -frame.top);
    paintPicture(cr.get(), picture, face.font(scale));
  }
  cairo_surface_flush(surface.get());
  checkPageTime();
  return encodeOpaquePng(cairo_image_surface_get_data(surface.get()), width, height,
                         cairo_image_surface_get_stride(surface.get()));
}

}  // namespace orvo
