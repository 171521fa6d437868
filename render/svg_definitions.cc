// What the SVG writer writes ahead of the drawing: the gradient definitions, named and defined
// once per chart, and the head of the page's or the document's frame.
#include <algorithm>
#include <functional>

#include "render/svg_text.h"
#include "render/svg_writer.h"

namespace orvo {

using namespace svg;

namespace {

// The gradient vector of a fill angle as its x1 y1 x2 y2 attributes.
std::string gradientDirection(double angle) {
  const GradientVector v = gradientVector(angle);
  std::string out;
  appendAttr(out, "x1", v.start.x);
  appendAttr(out, "y1", v.start.y);
  appendAttr(out, "x2", v.end.x);
  appendAttr(out, "y2", v.end.y);
  return out;
}

// A gradient is named by a 64-bit hash of the texts that define it, in order (direction, first
// and second colour): each step mixes the hash of one more text into the state.
constexpr uint64_t kHashStart = 0x9E3779B97F4A7C15ull;
uint64_t hashStep(uint64_t h, std::string_view text) {
  return h ^ (std::hash<std::string_view>{}(text) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

// A direction's attributes and the name hash's state after them.
struct Direction {
  std::string text;
  uint64_t hashed;
};

Direction makeDirection(double angle) {
  std::string text = gradientDirection(angle);
  const uint64_t hashed = hashStep(kHashStart, text);
  return {std::move(text), hashed};
}

// The angles the charts use are worked out once.
const Direction& directionOf(double angle) {
  static const Direction kUp = makeDirection(0);
  static const Direction kRight = makeDirection(-90);
  static const Direction kUpRight = makeDirection(-45);
  if (angle == 0) return kUp;
  if (angle == -90) return kRight;
  if (angle == -45) return kUpRight;
  thread_local Direction other;
  other = makeDirection(angle);
  return other;
}

}  // namespace

uint64_t SvgWriter::gradientHash(const GradientFill& fill) {
  return hashStep(hashStep(directionOf(fill.angle).hashed, fill.from()), fill.to());
}

void SvgWriter::appendGradientFill(MarkupText& out, const GradientFill& fill) {
  if (fill.plain()) {
    appendAttr(out, "fill", fill.colour);
    return;
  }
  const std::string_view direction = directionOf(fill.angle).text;
  const uint64_t hash = gradientHash(fill);
  const std::string_view name =
      buffers_->gradients.define(hash, {direction, fill.from(), fill.to()});
  out += " fill=\"url(#"sv;
  out += name;
  out += ")\""sv;
}

void SvgWriter::appendPageHead(std::string& head, std::string& afterDefinitions, const Box& frame) {
  head += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orvo-chart\""sv;
  appendAttr(head, "width", frame.width);
  appendAttr(head, "height", frame.height);
  head += " viewBox=\""sv;
  appendNumber(head, frame.left);
  head += ' ';
  appendNumber(head, frame.top);
  head += ' ';
  appendNumber(head, frame.width);
  head += ' ';
  appendNumber(head, frame.height);
  head += "\" font-size=\"9pt\""sv;
  appendAttr(head, "font-family", kChartFontFamily);
  head += " style=\"position:absolute;left:"sv;
  appendNumber(head, frame.left);
  head += "px;top:"sv;
  appendNumber(head, frame.top);
  head += "px;overflow:visible;pointer-events:none\">"sv;
  afterDefinitions += "<g pointer-events=\"visiblePainted\">"sv;
}

void SvgWriter::appendDocumentHead(std::string& head, std::string& afterDefinitions,
                                   const Box& frame) {
  head += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"sv;
  head += "<svg xmlns=\"http://www.w3.org/2000/svg\""sv;
  appendAttr(head, "width", frame.width);
  appendAttr(head, "height", frame.height);
  head += " viewBox=\"0 0 "sv;
  appendNumber(head, frame.width);
  head += ' ';
  appendNumber(head, frame.height);
  head += "\" font-size=\"9pt\""sv;
  appendAttr(head, "font-family", kChartFontFamily);
  head += '>';
  std::string& after = afterDefinitions;
  after += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><g transform=\"translate("sv;
  appendNumber(after, 0.0 - frame.left);  // never "-0"
  after += ' ';
  appendNumber(after, 0.0 - frame.top);
  after += ")\">"sv;
}

}  // namespace orvo
