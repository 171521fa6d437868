// The picture's shapes by layer, its colours, texts and what it holds of the page.
#include "images/chart_picture.h"

#include "images/chart_text.h"
#include "platform/page_bounds.h"

namespace orvo {

namespace {

// Shapes added between two looks at the page's deadline.
constexpr size_t kShapesPerClock = 4096;

// Dividing by 255.0 keeps the fraction, so a channel of 51 becomes 0.2. The last member must be
// false, as a PictureColour is none by default.
PictureColour colourOf(Rgb rgb) {
  return {rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, false};
}

}  // namespace

PictureColour pictureColour(std::string_view text, PictureColour fallback) {
  const std::optional<Rgb> rgb = parseHexColour(text);
  return rgb ? colourOf(*rgb) : fallback;
}

PictureFill pictureFill(const GradientFill& gradient) {
  PictureFill fill;
  fill.from = pictureColour(gradient.from(), kPictureBlack);
  // Both ends get the one colour, while `gradient` stays false and the vector keeps its default.
  if (gradient.plain()) {
    fill.to = fill.from;
    return fill;
  }
  fill.to = pictureColour(gradient.to(), kPictureBlack);
  fill.vector = gradientVector(gradient.angle);
  fill.gradient = true;
  return fill;
}

ChartPicture::ChartPicture() : bounds_(currentPageBounds()) {}

ChartPicture::~ChartPicture() {
  // Releases the sum charged rather than heldBytes(), which may be larger when a charge was
  // refused.
  if (bounds_) bounds_->release(charged_);
}

// std::vector and std::string take a total here, not an increment, hence the current sizes added
// to each count.
void ChartPicture::reserve(size_t shapes, size_t points, size_t textBytes) {
  // Most shapes of a chart are in the middle layer.
  layers_[static_cast<size_t>(ShapeLayer::kMiddle)].reserve(
      layers_[static_cast<size_t>(ShapeLayer::kMiddle)].size() + shapes);
  points_.reserve(points_.size() + points);
  texts_.reserve(texts_.size() + textBytes);
  noteGrowth();
}

void ChartPicture::add(ShapeLayer layer, const PictureShape& shape) {
  layers_[static_cast<size_t>(layer)].push_back(shape);
  noteGrowth();
}

void ChartPicture::add(ShapeLayer layer, const std::vector<PictureShape>& shapes) {
  std::vector<PictureShape>& to = layers_[static_cast<size_t>(layer)];
  to.insert(to.end(), shapes.begin(), shapes.end());
  noteGrowth();
}

uint32_t ChartPicture::addPoint(Point point) {
  points_.push_back(point);
  noteGrowth();
  return static_cast<uint32_t>(points_.size() - 1);
}

// The shape keeps an offset, not a view, because texts_ may move as it grows. With 10 bytes
// stored, "a  b" is shown as "a b" and gets first 10, size 3. The new bytes are charged at the
// next noteGrowth().
PictureText ChartPicture::text(Point anchor, TextAnchor textAnchor, std::string_view text) {
  chartDisplayText(text, scratch_);
  const auto first = static_cast<uint32_t>(texts_.size());
  texts_ += scratch_;
  return {anchor, textAnchor, first, static_cast<uint32_t>(scratch_.size())};
}

size_t ChartPicture::size() const {
  size_t count = 0;
  for (const auto& layer : layers_) count += layer.size();
  return count;
}

// Counts capacity, not size, so room reserved but still unused is charged too.
size_t ChartPicture::heldBytes() const {
  size_t bytes = points_.capacity() * sizeof(Point) + texts_.capacity() + scratch_.capacity();
  for (const auto& layer : layers_) bytes += layer.capacity() * sizeof(PictureShape);
  return bytes;
}

void ChartPicture::noteGrowth() {
  if (++sinceClock_ >= kShapesPerClock) {
    sinceClock_ = 0;
    checkPageTime();
  }
  if (!bounds_) return;
  const size_t held = heldBytes();
  // Only growth beyond the highest amount so far is charged: with 1000 charged and 1600 held, 600
  // more.
  if (held <= charged_) return;
  // Charging comes before charged_ is updated, so if it raises, the destructor gives back only
  // what was really taken.
  bounds_->charge(held - charged_);
  charged_ = held;
}

}  // namespace orvo
