// A PNG read back with cairo's PNG reader (libpng, independent of the encoder under test):
// its size and pixels, for the image tests.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <set>
#include <string>

namespace orvo::testing {

// A decoded PNG: its ARGB pixels, or a null surface when the bytes are not a PNG.
class DecodedPng {
 public:
  explicit DecodedPng(const std::string& bytes) : bytes_(bytes) {
    surface_ = cairo_image_surface_create_from_png_stream(&DecodedPng::read, this);
  }
  ~DecodedPng() { cairo_surface_destroy(surface_); }
  DecodedPng(const DecodedPng&) = delete;
  DecodedPng& operator=(const DecodedPng&) = delete;

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  uint32_t pixel(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  // The distinct colours inside a box of the picture.
  std::set<uint32_t> coloursIn(int left, int top, int width, int height) const {
    std::set<uint32_t> colours;
    for (int y = top; y < top + height && y < this->height(); ++y) {
      for (int x = left; x < left + width && x < this->width(); ++x) colours.insert(pixel(x, y));
    }
    return colours;
  }

 private:
  static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
    auto* self = static_cast<DecodedPng*>(closure);
    if (self->bytes_.size() - self->at_ < length) return CAIRO_STATUS_READ_ERROR;
    self->bytes_.copy(reinterpret_cast<char*>(data), length, self->at_);
    self->at_ += length;
    return CAIRO_STATUS_SUCCESS;
  }

  const std::string& bytes_;
  size_t at_ = 0;
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace orvo::testing
