// SvgWriter: the chart elements as SVG at the page coordinates VML uses, collected in three
// z-index layers and written as one <svg> at finish().
#include "render/svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/convert.h"
#include "platform/error.h"

namespace orvo {

using namespace std::string_view_literals;

void appendXmlEscaped(std::string& out, std::string_view text) {
  size_t plain = 0;  // start of the run not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::string_view replacement;
    switch (c) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        replacement = "&quot;";
        break;
      case '\'':
        replacement = "&#39;";
        break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') replacement = "\xEF\xBF\xBD";
        break;
    }
    if (replacement.empty()) continue;
    out.append(text, plain, i - plain);
    out += replacement;
    plain = i + 1;
  }
  out.append(text, plain, std::string_view::npos);
}

namespace {

constexpr std::string_view kGridColour = "#69f";
constexpr std::string_view kDarkColour = "#111111";
constexpr std::string_view kBackgroundColour = "#9cf";
// VML's default second fill colour and default fill of a shape without one.
constexpr std::string_view kWhite = "#fff";
constexpr std::string_view kBlack = "#000";
// A VML table cell with cellspacing 3 (labels), or cellspacing 2 and cellpadding 1 (titles),
// keeps its text this far in from the box's edge.
constexpr double kCellInset = 3;
constexpr double kTitleHeight = 20;
constexpr double kSwatchWidth = 30;
constexpr double kSwatchHeight = 20;
// A VML length without a unit is in EMU; VML draws every stroke at least one pixel wide.
constexpr double kEmuPerPixel = 9525;

void appendNumber(std::string& out, double x) { appendNumberText(out, x); }

// ` name="number"`
void appendAttr(std::string& out, std::string_view name, double x) {
  out += ' ';
  out += name;
  out += "=\""sv;
  appendNumber(out, x);
  out += '"';
}

// ` name="text"`, escaped
void appendAttr(std::string& out, std::string_view name, std::string_view text) {
  out += ' ';
  out += name;
  out += "=\""sv;
  appendXmlEscaped(out, text);
  out += '"';
}

void appendPoint(std::string& out, double x, double y) {
  appendNumber(out, x);
  out += ',';
  appendNumber(out, y);
}

// <title>caption</title>, the tooltip of a data shape; nothing for an empty caption.
void appendTitle(std::string& out, std::string_view a, std::string_view b = {},
                 std::string_view c = {}) {
  out += "<title>"sv;
  appendXmlEscaped(out, a);
  appendXmlEscaped(out, b);
  appendXmlEscaped(out, c);
  out += "</title>"sv;
}

// "label: value" with " (percent%)" for a pie sector and the series caption before a point's.
void appendCaption(std::string& out, const ShapeCaption& caption) {
  out += "<title>"sv;
  if (!caption.series.empty()) {
    appendXmlEscaped(out, caption.series);
    out += ' ';
  }
  appendXmlEscaped(out, caption.label);
  out += ": "sv;
  appendNumber(out, caption.value);
  if (!caption.percent.empty()) {
    out += " ("sv;
    appendXmlEscaped(out, caption.percent);
    out += "%)"sv;
  }
  out += "</title>"sv;
}

// The value of a placement text the VML background writes as it stands, when it reads as a
// number (the renderer fails on it right after the background otherwise).
std::optional<double> placementNumber(std::string_view text) {
  try {
    return CDbl(Variant(text));
  } catch (const ScriptError&) {
    return std::nullopt;
  }
}

// The stroke width in pixels of a VML stroke weight: a length with a CSS unit, or a bare number
// of EMU; at least one pixel, and one pixel (VML's default) for a text that is no length.
double strokeWidth(std::string_view weight) {
  while (!weight.empty() && weight.front() == ' ') weight.remove_prefix(1);
  while (!weight.empty() && weight.back() == ' ') weight.remove_suffix(1);
  double number = 0;
  auto [end, ec] = std::from_chars(weight.data(), weight.data() + weight.size(), number);
  if (ec != std::errc() || !std::isfinite(number)) return 1;
  std::string_view unit(end, static_cast<size_t>(weight.data() + weight.size() - end));
  double px = 0;
  if (unit.empty()) {
    px = number / kEmuPerPixel;
  } else if (unit == "px") {
    px = number;
  } else if (unit == "pt") {
    px = number * 4 / 3;
  } else if (unit == "pc") {
    px = number * 16;
  } else if (unit == "in") {
    px = number * 96;
  } else if (unit == "cm") {
    px = number * 96 / 2.54;
  } else if (unit == "mm") {
    px = number * 96 / 25.4;
  } else {
    return 1;
  }
  return std::max(px, 1.0);
}

// The VML dash style of a line type code, as dash and gap lengths in stroke widths.
std::string_view dashPattern(double lineType) {
  if (lineType == 2) return "1 1";          // "1 1"
  if (lineType == 3) return "4 3";          // dash
  if (lineType == 4) return "4 3 1 3";      // dashDot
  if (lineType == 5) return "8 3";          // longDash
  if (lineType == 6) return "8 3 1 3";      // longDashDot
  if (lineType == 7) return "8 3 1 3 1 3";  // longDashDotDot
  return {};
}

void appendDashArray(std::string& out, double lineType, double width) {
  std::string_view pattern = dashPattern(lineType);
  if (pattern.empty()) return;
  out += " stroke-dasharray=\""sv;
  bool first = true;
  for (char c : pattern) {
    if (c == ' ') continue;
    if (!first) out += ' ';
    appendNumber(out, (c - '0') * width);
    first = false;
  }
  out += '"';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `colour` ("#rgb" or "#rrggbb") with every channel times `factor`; other colours as given.
std::string darker(std::string_view colour, double factor) {
  int channels[3];
  bool ok = colour.size() == 7 || colour.size() == 4;
  if (ok && colour[0] == '#') {
    const bool shortForm = colour.size() == 4;
    for (int i = 0; ok && i < 3; ++i) {
      int hi = hexDigit(colour[shortForm ? 1 + i : 1 + 2 * i]);
      int lo = hexDigit(colour[shortForm ? 1 + i : 2 + 2 * i]);
      ok = hi >= 0 && lo >= 0;
      channels[i] = hi * 16 + lo;
    }
  } else {
    ok = false;
  }
  if (!ok) return std::string(colour);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (int channel : channels) {
    int v = static_cast<int>(std::lround(channel * factor));
    out += kHex[v / 16];
    out += kHex[v % 16];
  }
  return out;
}

// 64-bit FNV-1a, naming a gradient by its definition.
uint64_t contentHash(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// A box with its width and height made non-negative by moving its corner (SVG draws no
// negative size; VML's bar of negative height hangs below its top as computed).
Box normalized(const Box& box) {
  Box b = box;
  if (b.width < 0) {
    b.left += b.width;
    b.width = -b.width;
  }
  if (b.height < 0) {
    b.top += b.height;
    b.height = -b.height;
  }
  return b;
}

// A point of the pie's ellipse at `units` of 1/65536 degree, counter-clockwise from three
// o'clock as the VML arc turns.
void appendArcPoint(std::string& out, double cx, double cy, double rx, double ry, double units) {
  const double radians = units / 65536 * (3.14159265358979323846 / 180);
  appendPoint(out, cx + rx * std::cos(radians), cy - ry * std::sin(radians));
}

}  // namespace

SvgWriter::SvgWriter(Response& response) : response_(response) {
  for (std::string& l : layers_) l.reserve(1024);
}

void SvgWriter::cover(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (!covered_) {
    minX_ = maxX_ = x;
    minY_ = maxY_ = y;
    covered_ = true;
    return;
  }
  minX_ = std::min(minX_, x);
  maxX_ = std::max(maxX_, x);
  minY_ = std::min(minY_, y);
  maxY_ = std::max(maxY_, y);
}

void SvgWriter::cover(const Box& box) {
  cover(box.left, box.top);
  cover(box.left + box.width, box.top + box.height);
}

void SvgWriter::appendGradientFill(std::string& out, const Gradient& g) {
  if (g.colour == g.colour2) {
    appendAttr(out, "fill", g.colour);
    return;
  }
  // The direction from the first stop to the second: up at angle 0, turning counter-clockwise,
  // scaled so that it spans the bounding box (corner to corner on a diagonal).
  const double radians = g.angle * (3.14159265358979323846 / 180);
  double vx = -std::sin(radians), vy = -std::cos(radians);
  const double span = std::max(std::abs(vx), std::abs(vy));
  vx = std::round(vx / span * 1e12) / 1e12;
  vy = std::round(vy / span * 1e12) / 1e12;
  std::string definition;
  appendAttr(definition, "x1", 0.5 - vx / 2 + 0.0);
  appendAttr(definition, "y1", 0.5 - vy / 2 + 0.0);
  appendAttr(definition, "x2", 0.5 + vx / 2 + 0.0);
  appendAttr(definition, "y2", 0.5 + vy / 2 + 0.0);
  definition += "><stop offset=\"0\""sv;
  appendAttr(definition, "stop-color", g.reversed ? g.colour2 : g.colour);
  definition += "/><stop offset=\"1\""sv;
  appendAttr(definition, "stop-color", g.reversed ? g.colour : g.colour2);
  definition += "/></linearGradient>"sv;
  const uint64_t hash = contentHash(definition);
  char id[20] = "og";
  auto [end, ec] = std::to_chars(id + 2, id + sizeof id, hash, 16);
  const std::string_view name(id, static_cast<size_t>(end - id));
  if (gradientIds_.insert(hash).second) {
    defs_ += "<linearGradient id=\""sv;
    defs_ += name;
    defs_ += '"';
    defs_ += definition;
  }
  out += " fill=\"url(#"sv;
  out += name;
  out += ")\""sv;
}

void SvgWriter::finish() {
  if (finished_) return;
  flushSeries();
  finished_ = true;
  if (!covered_) return;
  const double left = std::floor(minX_), top = std::floor(minY_);
  const double width = std::ceil(maxX_) - left, height = std::ceil(maxY_) - top;
  std::string out;
  out.reserve(layers_[kBack].size() + layers_[kMiddle].size() + layers_[kTop].size() +
              defs_.size() + 400);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orvo-chart\""sv;
  appendAttr(out, "width", width);
  appendAttr(out, "height", height);
  out += " viewBox=\""sv;
  appendNumber(out, left);
  out += ' ';
  appendNumber(out, top);
  out += ' ';
  appendNumber(out, width);
  out += ' ';
  appendNumber(out, height);
  out += "\" font-size=\"9pt\" style=\"position:absolute;left:"sv;
  appendNumber(out, left);
  out += "px;top:"sv;
  appendNumber(out, top);
  out += "px;overflow:visible;pointer-events:none\">"sv;
  if (!defs_.empty()) {
    out += "<defs>"sv;
    out += defs_;
    out += "</defs>"sv;
  }
  out += "<g pointer-events=\"visiblePainted\">"sv;
  for (const std::string& l : layers_) out += l;
  out += "</g></svg>"sv;
  response_.write(out);
}

void SvgWriter::background(const BackgroundPlacement& placement) {
  flushSeries();
  auto top = placementNumber(placement.top);
  auto width = placementNumber(placement.width);
  auto height = placementNumber(placement.height);
  if (!top || !width || !height) return;
  const Box box = normalized(Box{placement.left, *top, *width, *height});
  std::string& out = layer(kBack);
  out += "<rect class=\"background\""sv;
  appendAttr(out, "x", box.left);
  appendAttr(out, "y", box.top);
  appendAttr(out, "width", box.width);
  appendAttr(out, "height", box.height);
  appendGradientFill(out, {kBackgroundColour, kWhite, -45, true});
  out += "/>"sv;
  cover(box);
}

void SvgWriter::appendLine(double x1, double y1, double x2, double y2, bool grid) {
  flushSeries();
  // VML's flip:y mirrors the line in its bounding box: it is seen from (x1, y2) to (x2, y1).
  std::string& out = layer(kBack);
  out += "<line"sv;
  appendAttr(out, "x1", x1);
  appendAttr(out, "y1", y2);
  appendAttr(out, "x2", x2);
  appendAttr(out, "y2", y1);
  appendAttr(out, "stroke", grid ? kGridColour : kBlack);
  out += "/>"sv;
  cover(x1, y1);
  cover(x2, y2);
}

void SvgWriter::plainLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, false);
}

void SvgWriter::gridLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, true);
}

void SvgWriter::appendLabelOpen(std::string& out, const Box& box, std::string_view cls,
                                Align align) {
  const double width = std::max(box.width, 0.0), height = std::max(box.height, 0.0);
  out += "<svg class=\""sv;
  out += cls;
  out += '"';
  appendAttr(out, "x", box.left);
  appendAttr(out, "y", box.top);
  appendAttr(out, "width", width);
  appendAttr(out, "height", height);
  out += " overflow=\"visible\"><text"sv;
  switch (align) {
    case Align::kLeft:
      appendAttr(out, "x", kCellInset);
      break;
    case Align::kCenter:
      appendAttr(out, "x", width / 2);
      out += " text-anchor=\"middle\""sv;
      break;
    case Align::kRight:
      appendAttr(out, "x", width - kCellInset);
      out += " text-anchor=\"end\""sv;
      break;
  }
  appendAttr(out, "y", height / 2);
  out += " dominant-baseline=\"central\">"sv;
  cover(Box{box.left, box.top, width, height});
}

void SvgWriter::appendLabel(const Box& box, Align align, std::string_view text, bool isNumber,
                            double number) {
  flushSeries();
  std::string& out = layer(kMiddle);
  appendLabelOpen(out, box, "label", align);
  if (isNumber) {
    appendNumber(out, number);
  } else {
    appendXmlEscaped(out, text);
  }
  out += "</text></svg>"sv;
}

void SvgWriter::label(const Box& box, Align align, std::string_view text, LabelEnd) {
  appendLabel(box, align, text, false, 0);
}

void SvgWriter::label(const Box& box, Align align, double number, LabelEnd) {
  appendLabel(box, align, {}, true, number);
}

void SvgWriter::labelBox(const Box& box) {
  flushSeries();
  pendingBox_ = box;
}

void SvgWriter::labelText(Align align, std::string_view text, LabelEnd) {
  appendLabel(pendingBox_.value_or(Box{}), align, text, false, 0);
  pendingBox_.reset();
}

void SvgWriter::labelText(Align align, double number, LabelEnd) {
  appendLabel(pendingBox_.value_or(Box{}), align, {}, true, number);
  pendingBox_.reset();
}

void SvgWriter::bar(const Box& box, std::string_view strong, std::string_view light, double,
                    double depth, BarGradient gradient, const ShapeCaption& caption) {
  flushSeries();
  const Box b = normalized(box);
  const double right = b.left + b.width, bottom = b.top + b.height;
  std::string& out = layer(kMiddle);
  out += "<g class=\"bar\">"sv;
  appendCaption(out, caption);
  // The extrusion: the side face, then the top face, `depth` px up and right.
  out += "<polygon points=\""sv;
  appendPoint(out, right, b.top);
  out += ' ';
  appendPoint(out, right + depth, b.top - depth);
  out += ' ';
  appendPoint(out, right + depth, bottom - depth);
  out += ' ';
  appendPoint(out, right, bottom);
  out += '"';
  appendAttr(out, "fill", darker(strong, 0.6));
  out += "/><polygon points=\""sv;
  appendPoint(out, b.left, b.top);
  out += ' ';
  appendPoint(out, b.left + depth, b.top - depth);
  out += ' ';
  appendPoint(out, right + depth, b.top - depth);
  out += ' ';
  appendPoint(out, right, b.top);
  out += '"';
  appendAttr(out, "fill", darker(strong, 0.8));
  out += "/><rect"sv;
  appendAttr(out, "x", b.left);
  appendAttr(out, "y", b.top);
  appendAttr(out, "width", b.width);
  appendAttr(out, "height", b.height);
  if (gradient == BarGradient::kVertical) {
    appendGradientFill(out, {strong, light, 0, false});
  } else {
    appendGradientFill(out, {strong, light, -90, true});
  }
  appendAttr(out, "stroke", kBlack);
  out += "/></g>"sv;
  cover(b);
  cover(right + depth, b.top - depth);
}

void SvgWriter::segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                            std::string_view weight, std::string_view series) {
  segment_ = Segment{x1, y1, x2, y2, colour, weight, series, 1};
}

void SvgWriter::dash(double lineType) {
  if (segment_) segment_->lineType = lineType;
}

void SvgWriter::segmentClose() {
  if (!segment_) return;
  const Segment s = *segment_;
  segment_.reset();
  const bool continues = series_.open && series_.lastX == s.x1 && series_.lastY == s.y1 &&
                         series_.colour == s.colour && series_.weight == s.weight &&
                         series_.series == s.series &&
                         dashPattern(series_.lineType) == dashPattern(s.lineType);
  if (!continues) {
    flushSeries();
    series_.open = true;
    series_.colour = s.colour;
    series_.weight = s.weight;
    series_.series = s.series;
    series_.lineType = s.lineType;
    appendPoint(series_.points, s.x1, s.y1);
    cover(s.x1, s.y1);
  }
  series_.points += ' ';
  appendPoint(series_.points, s.x2, s.y2);
  series_.lastX = s.x2;
  series_.lastY = s.y2;
  cover(s.x2, s.y2);
}

void SvgWriter::marker(double pointType, double x, double y, std::string_view colour,
                       const ShapeCaption& caption) {
  if (pointType != 2 && pointType != 3) return;
  // Square markers stand above the lines (VML z-index 2), circles with them (1).
  const Layer which = pointType == 2 ? kTop : kMiddle;
  std::string& out = series_.open ? series_.markers[which] : layer(which);
  if (pointType == 2) {
    out += "<rect class=\"point\""sv;
    appendAttr(out, "x", x - 2);
    appendAttr(out, "y", y - 2);
    out += " width=\"4\" height=\"4\""sv;
  } else {
    out += "<circle class=\"point\""sv;
    appendAttr(out, "cx", x);
    appendAttr(out, "cy", y);
    out += " r=\"2\""sv;
  }
  appendAttr(out, "fill", colour);
  appendAttr(out, "stroke", colour);
  out += '>';
  appendCaption(out, caption);
  out += pointType == 2 ? "</rect>"sv : "</circle>"sv;
  cover(Box{x - 2, y - 2, 4, 4});
}

void SvgWriter::flushSeries() {
  if (!series_.open) return;
  const double width = strokeWidth(series_.weight);
  std::string& out = layer(kMiddle);
  out += "<polyline class=\"series\" points=\""sv;
  out += series_.points;
  out += "\" fill=\"none\""sv;
  appendAttr(out, "stroke", series_.colour);
  appendAttr(out, "stroke-width", width);
  appendDashArray(out, series_.lineType, width);
  out += '>';
  appendTitle(out, series_.series);
  out += "</polyline>"sv;
  for (int l = 0; l < kLayerCount; ++l) {
    layers_[l] += series_.markers[l];
    series_.markers[l].clear();
  }
  series_.points.clear();
  series_.open = false;
}

void SvgWriter::legendFrame(const Box& box) {
  flushSeries();
  const Box b = normalized(box);
  std::string& out = layer(kMiddle);
  out += "<rect class=\"legend\""sv;
  appendAttr(out, "x", b.left);
  appendAttr(out, "y", b.top);
  appendAttr(out, "width", b.width);
  appendAttr(out, "height", b.height);
  appendAttr(out, "fill", kWhite);
  appendAttr(out, "stroke", kBlack);
  out += "/>"sv;
  cover(b);
}

void SvgWriter::swatch(double left, double top, std::string_view fill, std::string_view fill2) {
  flushSeries();
  std::string& out = layer(kMiddle);
  out += "<rect class=\"swatch\""sv;
  appendAttr(out, "x", left);
  appendAttr(out, "y", top);
  appendAttr(out, "width", kSwatchWidth);
  appendAttr(out, "height", kSwatchHeight);
  appendGradientFill(out, {fill, fill2, 0, true});
  appendAttr(out, "stroke", kBlack);
  out += "/>"sv;
  cover(Box{left, top, kSwatchWidth, kSwatchHeight});
}

void SvgWriter::legendValueText(double value, std::string_view percent) {
  scratch_ = "(";
  appendNumber(scratch_, value);
  scratch_ += ')';
  scratch_ += percent;
  scratch_ += '%';
  labelText(Align::kLeft, scratch_);
}

void SvgWriter::sector(const Box& box, double start, double sweep, std::string_view light,
                       std::string_view strong, const ShapeCaption& caption) {
  flushSeries();
  const double rx = box.width / 2, ry = box.height / 2;
  const double cx = box.left + rx, cy = box.top + ry;
  // Two arcs of half the sweep each: never a large arc, and a full turn is drawn too.
  // Counter-clockwise on the page is SVG's negative direction (sweep flag 0).
  const char sweepFlag = sweep < 0 ? '1' : '0';
  std::string& out = layer(kMiddle);
  out += "<path class=\"sector\" d=\"M"sv;
  appendPoint(out, cx, cy);
  out += 'L';
  appendArcPoint(out, cx, cy, rx, ry, start);
  for (double end : {start + sweep / 2, start + sweep}) {
    out += 'A';
    appendPoint(out, std::abs(rx), std::abs(ry));
    out += " 0 0 "sv;
    out += sweepFlag;
    out += ' ';
    appendArcPoint(out, cx, cy, rx, ry, end);
  }
  out += "Z\""sv;
  appendGradientFill(out, {light, strong, 0, true});
  out += " stroke=\"#FFFFFF\" stroke-linejoin=\"round\">"sv;
  appendCaption(out, caption);
  out += "</path>"sv;
  cover(box);
}

void SvgWriter::dot(double x, double y) {
  flushSeries();
  std::string& out = layer(kTop);
  out += "<circle class=\"dot\""sv;
  appendAttr(out, "cx", x);
  appendAttr(out, "cy", y);
  out += " r=\"2\""sv;
  appendAttr(out, "fill", kDarkColour);
  appendAttr(out, "stroke", kDarkColour);
  out += "/>"sv;
  cover(Box{x - 2, y - 2, 4, 4});
}

void SvgWriter::leaderLine(double x1, double y1, double x2, double y2) {
  flushSeries();
  std::string& out = layer(kMiddle);
  out += "<line class=\"leader\""sv;
  appendAttr(out, "x1", x1);
  appendAttr(out, "y1", y1);
  appendAttr(out, "x2", x2);
  appendAttr(out, "y2", y2);
  appendAttr(out, "stroke", kDarkColour);
  out += "/>"sv;
  cover(x1, y1);
  cover(x2, y2);
}

void SvgWriter::leaderText(std::string_view label, double value, std::string_view percent) {
  scratch_.assign(label);
  scratch_ += " ("sv;
  appendNumber(scratch_, value);
  scratch_ += ") "sv;
  scratch_ += percent;
  scratch_ += '%';
  labelText(Align::kLeft, scratch_);
}

void SvgWriter::title(double left, double top, double width, std::string_view text) {
  flushSeries();
  std::string& out = layer(kBack);
  appendLabelOpen(out, Box{left, top, width, kTitleHeight}, "title", Align::kCenter);
  appendXmlEscaped(out, text);
  out += "</text></svg>"sv;
}

}  // namespace orvo
