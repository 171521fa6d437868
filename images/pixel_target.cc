// An image surface's pixels reached through its context.
#include "images/pixel_target.h"

namespace orvo {

bool pixelTarget(cairo_t* cr, PixelTarget& target) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
  cairo_surface_t* surface = cairo_get_target(cr);
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data) return false;
  target.pixels = reinterpret_cast<uint32_t*>(data);
  target.stride = cairo_image_surface_get_stride(surface) / 4;
  target.width = cairo_image_surface_get_width(surface);
  target.height = cairo_image_surface_get_height(surface);
  target.scaleX = m.xx;
  target.scaleY = m.yy;
  target.moveX = m.x0;
  target.moveY = m.y0;
  return true;
}

void markPainted(cairo_t* cr, const PixelBox& box) {
  if (box.empty()) return;
  cairo_surface_mark_dirty_rectangle(cairo_get_target(cr), box.left, box.top, box.right - box.left,
                                     box.bottom - box.top);
}

uint32_t opaquePixel(double red, double green, double blue) {
  // cairo keeps a colour's channels as 16 bits, rounded, and pixman takes their high byte.
  const auto channel = [](double c) {
    const double clamped = std::clamp(c, 0.0, 1.0);
    // Never negative: adding a half and cutting the fraction rounds it.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    const auto wide = static_cast<uint32_t>(clamped * 65535.0 + 0.5);
    return wide >> 8;
  };
  return 0xFF000000u | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

}  // namespace orvo
