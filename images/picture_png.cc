// A picture onto a white image surface, then into PNG.
#include "images/picture_png.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "images/chart_face.h"
#include "images/picture_painter.h"
#include "images/png_encoder.h"
#include "images/uncleared_bytes.h"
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

// The pixels of this thread's last picture, kept for its next one while they are small: a
// picture's pixels, touched for the first time, cost as much as painting them.
constexpr size_t kKeptPixelBytes = size_t{4} << 20;

// Not cleared when they grow: imageSurface makes them white.
UnclearedBytes& threadPixels() {
  thread_local UnclearedBytes pixels;
  return pixels;
}

// An image surface of `width` x `height` on this thread's pixels, white all over (opaque white
// is every byte 0xFF in cairo's premultiplied ARGB32).
Surface imageSurface(int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  unsigned char* pixels = nullptr;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  try {
    pixels = threadPixels().atLeast(bytes);
  } catch (const std::bad_alloc&) {
    raise(errc::kOutOfMemory, "内存不足，无法画出 " + std::to_string(width) + " x " +
                                  std::to_string(height) + " 像素的 PNG");
  }
  std::memset(pixels, 0xFF, bytes);
  Surface surface(
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) raise(errc::kOutOfMemory);
  return surface;
}

// Lets this thread's pixels go when they are large, once the picture is done with them.
struct LargePixelsRelease {
  LargePixelsRelease() = default;
  LargePixelsRelease(const LargePixelsRelease&) = delete;
  LargePixelsRelease& operator=(const LargePixelsRelease&) = delete;
  ~LargePixelsRelease() { threadPixels().releaseAbove(kKeptPixelBytes); }
};

}  // namespace

std::string picturePng(const ChartPicture& picture, const Box& frame, int scale) {
  if (scale < 1 || scale > 3) raise(kInvalidArgument, "scale 只能是 1、2 或 3");
  checkPageTime();
  const int width = sideOf(frame.width, scale);
  const int height = sideOf(frame.height, scale);
  const ChartFace& face = ChartFace::get();
  const HeldPageBytes pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const LargePixelsRelease release;  // after the surface on them is gone
  Surface surface = imageSurface(width, height);
  {
    Cairo cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), -frame.left, -frame.top);
    paintPicture(cr.get(), picture, face.font(scale), scale);
  }
  cairo_surface_flush(surface.get());
  checkPageTime();
  return encodeOpaquePng(cairo_image_surface_get_data(surface.get()), width, height,
                         cairo_image_surface_get_stride(surface.get()));
}

}  // namespace orvo
