// SvgWriter: the chart elements as SVG at the page coordinates VML uses, in three z-index
// layers, the middle one straight in the page text where it can be, closed into one <svg> at
// finish().
#include "render/svg_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>

#include "platform/convert.h"
#include "platform/error.h"

namespace orvo {

using namespace std::string_view_literals;

namespace {

// The replacement of each byte that XML text and attribute values cannot hold as it is.
std::string_view xmlReplacement(unsigned char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    case '\t':
    case '\n':
    case '\r':
      return {};
    default:
      return c < 0x20 ? "\xEF\xBF\xBD" : std::string_view();
  }
}

// True for the bytes xmlReplacement replaces.
const std::array<bool, 256>& needsEscape() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = !xmlReplacement(static_cast<unsigned char>(c)).empty();
    return t;
  }();
  return table;
}

}  // namespace

namespace {

template <typename Out>
void appendEscaped(Out& out, std::string_view text) {
  const std::array<bool, 256>& special = needsEscape();
  size_t plain = 0;  // start of the run not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!special[c]) continue;
    out.append(text.data() + plain, i - plain);
    out += xmlReplacement(c);
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

}  // namespace

void appendXmlEscaped(std::string& out, std::string_view text) { appendEscaped(out, text); }
void appendXmlEscaped(MarkupText& out, std::string_view text) { appendEscaped(out, text); }

namespace {

constexpr std::string_view kBackgroundColour = "#9cf";
// VML's default second fill colour.
constexpr std::string_view kWhite = "#fff";
constexpr double kTitleHeight = 20;
constexpr double kSwatchWidth = 30;
constexpr double kSwatchHeight = 20;
// A VML length without a unit is in EMU; VML draws every stroke at least one pixel wide.
constexpr double kEmuPerPixel = 9525;

// The helpers write into an element (MarkupText) or into a kept text (std::string) alike.
template <typename Out>
void appendNumber(Out& out, double x) { appendNumberText(out, x); }

// ` name="number"`
template <typename Out>
void appendAttr(Out& out, std::string_view name, double x) {
  out += ' ';
  out += name;
  out += "=\""sv;
  appendNumber(out, x);
  out += '"';
}

// ` name="text"`, escaped
template <typename Out>
void appendAttr(Out& out, std::string_view name, std::string_view text) {
  out += ' ';
  out += name;
  out += "=\""sv;
  appendXmlEscaped(out, text);
  out += '"';
}

template <typename Out>
void appendPoint(Out& out, double x, double y) {
  appendNumber(out, x);
  out += ',';
  appendNumber(out, y);
}

// `open` (a tag up to the value of its first number attribute), then `numbers`, each but the
// first after its piece of `between` (the end of one attribute and the start of the next).
// The pieces stay single literals, and a value costs one append of its text.
template <typename Out>
void appendNumbered(Out& out, std::string_view open,
                    std::initializer_list<double> numbers,
                    std::initializer_list<std::string_view> between) {
  out += open;
  auto piece = between.begin();
  bool first = true;
  for (double x : numbers) {
    if (!first) out += *piece++;
    first = false;
    appendNumber(out, x);
  }
}

// The attributes of a box after `open`, which ends in ` x="`: x, y, width and height, the last
// value's quote left open.
template <typename Out>
void appendBoxNumbers(Out& out, std::string_view open, double x, double y, double width,
                      double height) {
  appendNumbered(out, open, {x, y, width, height},
                 {"\" y=\""sv, "\" width=\""sv, "\" height=\""sv});
}

// <title>caption</title>, the tooltip of a data shape; nothing for an empty caption.
template <typename Out>
void appendTitle(Out& out, std::string_view a, std::string_view b = {},
                 std::string_view c = {}) {
  out += "<title>"sv;
  appendXmlEscaped(out, a);
  appendXmlEscaped(out, b);
  appendXmlEscaped(out, c);
  out += "</title>"sv;
}

// "label: value" with " (percent%)" for a pie sector and the series caption before a point's.
template <typename Out>
void appendCaptionText(Out& out, const ShapeCaption& caption) {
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
}

// The caption as the <title> of its shape.
template <typename Out>
void appendCaption(Out& out, const ShapeCaption& caption) {
  out += "<title>"sv;
  appendCaptionText(out, caption);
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

template <typename Out>
void appendDashArray(Out& out, double lineType, double width) {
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

// Appends ` fill="C"` with `colour` ("#rgb" or "#rrggbb") made darker, every channel times
// `factor`; other colours as given.
template <typename Out>
void appendDarkerFill(Out& out, std::string_view colour, double factor) {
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
  if (!ok) {
    appendAttr(out, "fill", colour);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  char fill[] = " fill=\"#rrggbb\"";
  for (int i = 0; i < 3; ++i) {
    // Rounded half away from zero, as lround does for the value, which is not negative.
    const double shade = channels[i] * factor;
    int v = static_cast<int>(shade);
    if (shade - v >= 0.5) ++v;
    fill[8 + 2 * i] = kHex[v / 16];
    fill[9 + 2 * i] = kHex[v % 16];
  }
  out.append(fill, sizeof fill - 1);
}

// The gradient vector of a VML fill angle over a bounding box, as its x1 y1 x2 y2 attributes:
// up at angle 0, turning counter-clockwise, scaled to span the box (corner to corner on a
// diagonal).
std::string gradientDirection(double angle) {
  const double radians = angle * (3.14159265358979323846 / 180);
  double vx = -std::sin(radians), vy = -std::cos(radians);
  const double span = std::max(std::abs(vx), std::abs(vy));
  vx = std::round(vx / span * 1e12) / 1e12 + 0.0;
  vy = std::round(vy / span * 1e12) / 1e12 + 0.0;
  std::string out;
  appendAttr(out, "x1", 0.5 - vx / 2);
  appendAttr(out, "y1", 0.5 - vy / 2);
  appendAttr(out, "x2", 0.5 + vx / 2);
  appendAttr(out, "y2", 0.5 + vy / 2);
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

// Upper estimates of an element's bytes with numbers of up to 17 characters and texts of up to
// 64 bytes, the gradient definition of a shape that has its own included. An estimate that
// falls short only makes the page grow once more.
constexpr size_t kLineBytes = 160;
constexpr size_t kLabelBytes = 288;
constexpr size_t kBarBytes = 896;
constexpr size_t kSegmentBytes = 48;  // a point of the series' polyline
constexpr size_t kPointBytes = 320;
constexpr size_t kRectBytes = 320;
constexpr size_t kSectorBytes = 672;
constexpr size_t kChartBytes = 4096;  // the head, the background, the title and the end

// Buffers larger than this (a chart of some 1,000 rows) are not kept for the next writer, so
// that a page thread holds on to little once a large chart is drawn.
constexpr size_t kKeptCapacity = size_t{1} << 20;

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

// The number text of `x` written into `buffer` (of kNumberTextCapacity characters).
std::string_view numberIn(char* buffer, double x) {
  return {buffer, static_cast<size_t>(writeNumberText(buffer, x) - buffer)};
}

// "x,y" from their texts.
void appendCorner(MarkupText& out, std::string_view x, std::string_view y) {
  out += x;
  out += ',';
  out += y;
}

// `x` rounded to a ten-thousandth, without trailing zeros: a point the writer computes itself
// (on a pie's rim), finer than any screen shows, written without the cost of 15 digits.
template <typename Out>
void appendCoordinate(Out& out, double x) {
  if (!std::isfinite(x) || std::fabs(x) >= 1e12) {
    appendNumber(out, x);
    return;
  }
  long long n = std::llround(x * 10000);
  if (n < 0) {
    out += '-';
    n = -n;
  }
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n / 10000);
  out.append(digits, static_cast<size_t>(end - digits));
  int fraction = static_cast<int>(n % 10000);
  if (fraction == 0) return;
  char decimals[5] = {
      '.', static_cast<char>('0' + fraction / 1000), static_cast<char>('0' + fraction / 100 % 10),
      static_cast<char>('0' + fraction / 10 % 10), static_cast<char>('0' + fraction % 10)};
  size_t length = 5;
  while (decimals[length - 1] == '0') --length;
  out.append(decimals, length);
}

// A point of the pie's ellipse at `units` of 1/65536 degree, counter-clockwise from three
// o'clock as the VML arc turns.
template <typename Out>
void appendArcPoint(Out& out, double cx, double cy, double rx, double ry, double units) {
  const double radians = units / 65536 * (3.14159265358979323846 / 180);
  appendCoordinate(out, cx + rx * std::cos(radians));
  out += ',';
  appendCoordinate(out, cy - ry * std::sin(radians));
}

}  // namespace

bool SvgWriter::HashSet::insert(uint64_t hash) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.generation != generation_) {
      slot = Slot{hash, generation_};
      ++count_;
      return true;
    }
    if (slot.hash == hash) return false;
  }
}

void SvgWriter::HashSet::prefetch(uint64_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void SvgWriter::HashSet::grow() {
  std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  const uint32_t filled = generation_;
  generation_ = 1;
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.generation == filled) insert(slot.hash);
  }
}

void SvgWriter::HashSet::clear() {
  count_ = 0;
  if (++generation_ != 0) return;
  // After 2^32 - 1 charts the generations start again from slots that count in none.
  std::fill(slots_.begin(), slots_.end(), Slot{});
  generation_ = 1;
}

void SvgWriter::Buffers::clear() {
  for (std::string& s : layers) s.clear();
  for (std::string& s : seriesMarkers) s.clear();
  defs.clear();
  points.clear();
  gradientIds.clear();
}

std::unique_ptr<SvgWriter::Buffers>& SvgWriter::spareBuffers() {
  thread_local std::unique_ptr<Buffers> spare;
  return spare;
}

SvgWriter::SvgWriter(Response& response, Frame frame)
    : response_(response), page_(appendableResponse(response)), frame_(frame) {
  std::unique_ptr<Buffers>& spare = spareBuffers();
  buffers_ = spare ? std::move(spare) : std::make_unique<Buffers>();
}

SvgWriter::~SvgWriter() {
  // Before the buffers they may be appending to are handed on.
  markup_.settle();
  settleDefinitions();
  bool small = true;
  for (const std::string& s : buffers_->layers) small = small && s.capacity() <= kKeptCapacity;
  for (const std::string& s : buffers_->seriesMarkers)
    small = small && s.capacity() <= kKeptCapacity;
  small = small && buffers_->defs.capacity() <= kKeptCapacity &&
          buffers_->points.capacity() <= kKeptCapacity;
  std::unique_ptr<Buffers>& spare = spareBuffers();
  if (!small || spare) return;
  buffers_->clear();
  spare = std::move(buffers_);
}

void SvgWriter::expect(const ChartShapes& shapes) {
  if (!page_) return;
  page_->reserve(kChartBytes + shapes.lines * kLineBytes + shapes.labels * kLabelBytes +
                 shapes.bars * kBarBytes + shapes.segments * kSegmentBytes +
                 shapes.points * kPointBytes + shapes.rects * kRectBytes +
                 shapes.sectors * kSectorBytes);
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

uint64_t SvgWriter::gradientHash(const Gradient& g) {
  const std::string_view from = g.reversed ? g.colour2 : g.colour;
  const std::string_view to = g.reversed ? g.colour : g.colour2;
  return hashStep(hashStep(directionOf(g.angle).hashed, from), to);
}

void SvgWriter::prefetchGradient(Gradient& g) {
  if (g.colour == g.colour2) return;
  g.hash = gradientHash(g);
  buffers_->gradientIds.prefetch(g.hash);
}

void SvgWriter::appendGradientFill(MarkupText& out, const Gradient& g) {
  if (g.colour == g.colour2) {
    appendAttr(out, "fill", g.colour);
    return;
  }
  const std::string_view direction = directionOf(g.angle).text;
  const std::string_view from = g.reversed ? g.colour2 : g.colour;
  const std::string_view to = g.reversed ? g.colour : g.colour2;
  const uint64_t hash = g.hash != 0 ? g.hash : gradientHash(g);
  char id[20] = "og";
  auto [end, ec] = std::to_chars(id + 2, id + sizeof id, hash, 16);
  const std::string_view name(id, static_cast<size_t>(end - id));
  if (buffers_->gradientIds.insert(hash)) {
    // The definitions are assembled through a markup buffer of their own, kept open for the
    // whole chart and settled before the head reads them.
    if (!defs_.started()) defs_.start(buffers_->defs);
    MarkupText& defs = defs_;
    defs += "<linearGradient id=\""sv;
    defs += name;
    defs += '"';
    defs += direction;
    defs += "><stop offset=\"0\" stop-color=\""sv;
    appendXmlEscaped(defs, from);
    defs += "\"/><stop offset=\"1\" stop-color=\""sv;
    appendXmlEscaped(defs, to);
    defs += "\"/></linearGradient>"sv;
  }
  out += " fill=\"url(#"sv;
  out += name;
  out += ")\""sv;
}

void SvgWriter::appendDefinitions(std::string& head) const {
  if (buffers_->defs.empty()) return;
  head += "<defs>"sv;
  head += buffers_->defs;
  head += "</defs>"sv;
}

void SvgWriter::appendPageHead(std::string& head, double left, double top, double width,
                               double height) {
  head += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"orvo-chart\""sv;
  appendAttr(head, "width", width);
  appendAttr(head, "height", height);
  head += " viewBox=\""sv;
  appendNumber(head, left);
  head += ' ';
  appendNumber(head, top);
  head += ' ';
  appendNumber(head, width);
  head += ' ';
  appendNumber(head, height);
  head += "\" font-size=\"9pt\""sv;
  appendAttr(head, "font-family", kChartFontFamily);
  head += " style=\"position:absolute;left:"sv;
  appendNumber(head, left);
  head += "px;top:"sv;
  appendNumber(head, top);
  head += "px;overflow:visible;pointer-events:none\">"sv;
  appendDefinitions(head);
  head += "<g pointer-events=\"visiblePainted\">"sv;
}

void SvgWriter::appendDocumentHead(std::string& head, double left, double top, double width,
                                   double height) {
  head += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"sv;
  head += "<svg xmlns=\"http://www.w3.org/2000/svg\""sv;
  appendAttr(head, "width", width);
  appendAttr(head, "height", height);
  head += " viewBox=\"0 0 "sv;
  appendNumber(head, width);
  head += ' ';
  appendNumber(head, height);
  head += "\" font-size=\"9pt\""sv;
  appendAttr(head, "font-family", kChartFontFamily);
  head += '>';
  appendDefinitions(head);
  head += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><g transform=\"translate("sv;
  appendNumber(head, 0.0 - left);  // never "-0"
  head += ' ';
  appendNumber(head, 0.0 - top);
  head += ")\">"sv;
}

void SvgWriter::settleDefinitions() { defs_.settle(); }

MarkupText& SvgWriter::openElement(Layer which) {
  std::string* text = which == kMiddle && page_ ? page_->beginAppend() : nullptr;
  if (text) {
    if (!chartStart_) chartStart_ = text->size();
    element_ = text;
    elementStart_ = text->size();
  }
  return openText(text ? *text : layer(which));
}

MarkupText& SvgWriter::openText(std::string& text) {
  markup_.start(text);
  return markup_;
}

void SvgWriter::closeElement() {
  markup_.settle();
  if (!element_) return;
  element_ = nullptr;
  page_->endAppend(elementStart_);
}

std::string& SvgWriter::chartPrefix() {
  settleDefinitions();
  const double left = std::floor(minX_), top = std::floor(minY_);
  const double width = std::ceil(maxX_) - left, height = std::ceil(maxY_) - top;
  std::string& head = buffers_->text;
  head.clear();
  if (frame_ == Frame::kDocument) {
    appendDocumentHead(head, left, top, width, height);
  } else {
    appendPageHead(head, left, top, width, height);
  }
  head += layer(kBack);
  return head;
}

constexpr std::string_view kChartEnd = "</g></svg>";

void SvgWriter::writeCollected() {
  // The parts are written one after another, without copying the drawing into one text, on
  // a page that has room for all of them.
  const std::string& prefix = chartPrefix();
  const std::string& middle = layer(kMiddle);
  const std::string& top = layer(kTop);
  response_.reserve(prefix.size() + middle.size() + top.size() + kChartEnd.size());
  response_.write(prefix);
  if (!middle.empty()) response_.write(middle);
  if (!top.empty()) response_.write(top);
  response_.write(kChartEnd);
}

void SvgWriter::writeAroundPage() {
  std::string* text = page_->beginAppend();
  if (!text) return;  // the page has ended: nothing is written to it any more
  if (!chartStart_) chartStart_ = text->size();
  page_->insert(*chartStart_, chartPrefix());
  const size_t start = text->size();
  *text += layer(kTop);
  *text += kChartEnd;
  page_->endAppend(start);
}

void SvgWriter::finish() {
  if (finished_) return;
  finished_ = true;
  if (element_) {  // an element an error left unfinished
    markup_.abandon();
    element_->resize(elementStart_);
  } else {
    markup_.settle();
  }
  element_ = nullptr;
  try {
    flushSeries();
    if (!covered_) {
      if (page_ && chartStart_) page_->truncate(*chartStart_);
    } else if (page_) {
      writeAroundPage();
    } else {
      writeCollected();
    }
  } catch (...) {
    // No half chart stays in the page: without its head or its end it would be no <svg>.
    if (page_ && chartStart_) page_->truncate(*chartStart_);
    throw;
  }
}

void SvgWriter::background(const BackgroundPlacement& placement) {
  flushSeries();
  auto top = placementNumber(placement.top);
  auto width = placementNumber(placement.width);
  auto height = placementNumber(placement.height);
  if (!top || !width || !height) return;
  const Box box = normalized(Box{placement.left, *top, *width, *height});
  MarkupText& out = openElement(kBack);
  appendBoxNumbers(out, "<rect class=\"background\" x=\"", box.left, box.top, box.width,
                   box.height);
  out += '"';
  appendGradientFill(out, {kBackgroundColour, kWhite, -45, true});
  out += "/>"sv;
  closeElement();
  cover(box);
}

void SvgWriter::appendLine(double x1, double y1, double x2, double y2, bool grid) {
  flushSeries();
  // VML's flip:y mirrors the line in its bounding box: it is seen from (x1, y2) to (x2, y1).
  MarkupText& out = openElement(kBack);
  appendNumbered(out, "<line x1=\"", {x1, y2, x2, y1}, {"\" y1=\""sv, "\" x2=\""sv, "\" y2=\""sv});
  out += grid ? "\" stroke=\"#69f\"/>"sv : "\" stroke=\"#000\"/>"sv;
  closeElement();
  cover(x1, y1);
  cover(x2, y2);
}

void SvgWriter::plainLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, false);
}

void SvgWriter::gridLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, true);
}

void SvgWriter::appendLabelOpen(MarkupText& out, const Box& box, std::string_view open,
                                Align align) {
  // In the box's own viewport: 3 px in from the edge the text is aligned to, or centred.
  static constexpr std::string_view kAligned[] = {
      "\" overflow=\"visible\"><text x=\"3\" y=\"50%\" dominant-baseline=\"central\">",
      "\" overflow=\"visible\"><text x=\"50%\" text-anchor=\"middle\" y=\"50%\" "
      "dominant-baseline=\"central\">",
      "\" overflow=\"visible\"><text x=\"100%\" dx=\"-3\" text-anchor=\"end\" y=\"50%\" "
      "dominant-baseline=\"central\">"};
  const double width = std::max(box.width, 0.0), height = std::max(box.height, 0.0);
  appendBoxNumbers(out, open, box.left, box.top, width, height);
  out += kAligned[static_cast<size_t>(align)];
  cover(Box{box.left, box.top, width, height});
}

void SvgWriter::appendLabel(const Box& box, Align align, std::string_view text,
                            const double* number) {
  flushSeries();
  MarkupText& out = openElement(kMiddle);
  appendLabelOpen(out, box, "<svg class=\"label\" x=\"", align);
  if (number) {
    appendNumber(out, *number);
  } else {
    appendXmlEscaped(out, text);
  }
  out += "</text></svg>"sv;
  closeElement();
}

void SvgWriter::label(const Box& box, Align align, std::string_view text, LabelEnd) {
  appendLabel(box, align, text, nullptr);
}

void SvgWriter::label(const Box& box, Align align, double number, LabelEnd) {
  appendLabel(box, align, {}, &number);
}

void SvgWriter::labelBox(const Box& box) {
  flushSeries();
  pendingBox_ = box;
}

void SvgWriter::labelText(Align align, std::string_view text, LabelEnd) {
  appendLabel(pendingBox_.value_or(Box{}), align, text, nullptr);
  pendingBox_.reset();
}

void SvgWriter::labelText(Align align, double number, LabelEnd) {
  appendLabel(pendingBox_.value_or(Box{}), align, {}, &number);
  pendingBox_.reset();
}

// Bar `b` (its size not negative) and its extrusion: the side face, the top face `depth` px up
// and right in darker shades, then the front. The faces are drawn from the front's corner, so
// every number is written once; the pieces that depend only on the depth, the same for every
// bar of a chart, are made once.
void SvgWriter::appendBar(MarkupText& out, const Box& b, double depth, std::string_view strong) {
  char xText[kNumberTextCapacity], yText[kNumberTextCapacity];
  char widthText[kNumberTextCapacity], heightText[kNumberTextCapacity];
  const std::string_view x = numberIn(xText, b.left), y = numberIn(yText, b.top);
  const std::string_view w = numberIn(widthText, b.width), h = numberIn(heightText, b.height);
  DepthPieces& pieces = buffers_->depthPieces;
  if (!pieces.made || pieces.depth != depth) {
    pieces.rise = "l";  // "ld,-d": up and right
    appendPoint(pieces.rise, depth, -depth);
    pieces.back = "l";  // "l-d,dz": back down and left
    appendPoint(pieces.back, -depth, depth);
    pieces.back += "z\""sv;
    pieces.depth = depth;
    pieces.made = true;
  }
  out += "<path d=\"M"sv;
  appendCorner(out, x, y);
  out += 'h';
  out += w;
  out += pieces.rise;
  out += 'v';
  out += h;
  out += pieces.back;
  appendDarkerFill(out, strong, 0.6);
  out += "/><path d=\"M"sv;
  appendCorner(out, x, y);
  out += pieces.rise;
  out += 'h';
  out += w;
  out += pieces.back;
  appendDarkerFill(out, strong, 0.8);
  out += "/><rect x=\""sv;
  out += x;
  out += "\" y=\""sv;
  out += y;
  out += "\" width=\""sv;
  out += w;
  out += "\" height=\""sv;
  out += h;
  out += '"';
}

void SvgWriter::bar(const Box& box, std::string_view strong, std::string_view light, double,
                    double depth, BarGradient gradient, const ShapeCaption& caption) {
  Gradient fill = gradient == BarGradient::kVertical ? Gradient{strong, light, 0, false}
                                                     : Gradient{strong, light, -90, true};
  prefetchGradient(fill);
  flushSeries();
  const Box b = normalized(box);
  MarkupText& out = openElement(kMiddle);
  out += "<g class=\"bar\"><title>"sv;
  appendCaptionText(out, caption);
  out += "</title>"sv;
  appendBar(out, b, depth, strong);
  appendGradientFill(out, fill);
  out += " stroke=\"#000\"/></g>"sv;
  closeElement();
  cover(b);
  cover(b.left + b.width + depth, b.top - depth);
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
  std::string& points = buffers_->points;
  if (!continues) {
    flushSeries();
    series_.open = true;
    series_.colour = s.colour;
    series_.weight = s.weight;
    series_.series = s.series;
    series_.lineType = s.lineType;
    appendPoint(points, s.x1, s.y1);
    cover(s.x1, s.y1);
  }
  points += ' ';
  appendPoint(points, s.x2, s.y2);
  series_.lastX = s.x2;
  series_.lastY = s.y2;
  cover(s.x2, s.y2);
}

void SvgWriter::marker(double pointType, double x, double y, std::string_view colour,
                       const ShapeCaption& caption) {
  if (pointType != 2 && pointType != 3) return;
  // Square markers stand above the lines (VML z-index 2), circles with them (1).
  const Layer which = pointType == 2 ? kTop : kMiddle;
  MarkupText& out = series_.open ? openText(buffers_->seriesMarkers[which]) : openElement(which);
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
  closeElement();
  cover(Box{x - 2, y - 2, 4, 4});
}

void SvgWriter::flushSeries() {
  if (!series_.open) return;
  const double width = strokeWidth(series_.weight);
  MarkupText& out = openElement(kMiddle);
  out += "<polyline class=\"series\" points=\""sv;
  out += buffers_->points;
  out += "\" fill=\"none\""sv;
  appendAttr(out, "stroke", series_.colour);
  appendAttr(out, "stroke-width", width);
  appendDashArray(out, series_.lineType, width);
  out += '>';
  appendTitle(out, series_.series);
  out += "</polyline>"sv;
  for (int l = 0; l < kLayerCount; ++l) {
    if (l == kMiddle) {
      out += buffers_->seriesMarkers[l];
    } else {
      buffers_->layers[l] += buffers_->seriesMarkers[l];
    }
    buffers_->seriesMarkers[l].clear();
  }
  closeElement();
  buffers_->points.clear();
  series_.open = false;
}

void SvgWriter::legendFrame(const Box& box) {
  flushSeries();
  const Box b = normalized(box);
  MarkupText& out = openElement(kMiddle);
  appendBoxNumbers(out, "<rect class=\"legend\" x=\"", b.left, b.top, b.width, b.height);
  out += "\" fill=\"#fff\" stroke=\"#000\"/>"sv;
  closeElement();
  cover(b);
}

void SvgWriter::swatch(double left, double top, std::string_view fill, std::string_view fill2) {
  flushSeries();
  MarkupText& out = openElement(kMiddle);
  appendNumbered(out, "<rect class=\"swatch\" x=\"", {left, top}, {"\" y=\""sv});
  out += "\" width=\"30\" height=\"20\""sv;
  appendGradientFill(out, {fill, fill2, 0, true});
  out += " stroke=\"#000\"/>"sv;
  closeElement();
  cover(Box{left, top, kSwatchWidth, kSwatchHeight});
}

void SvgWriter::legendValueText(double value, std::string_view percent) {
  std::string& text = buffers_->text;
  text = "(";
  appendNumber(text, value);
  text += ')';
  text += percent;
  text += '%';
  labelText(Align::kLeft, text);
}

void SvgWriter::legendCaption(std::string_view caption) { labelText(Align::kLeft, caption); }

void SvgWriter::sector(const Box& box, double start, double sweep, std::string_view light,
                       std::string_view strong, const ShapeCaption& caption) {
  Gradient fill{light, strong, 0, true};
  prefetchGradient(fill);
  flushSeries();
  const double rx = box.width / 2, ry = box.height / 2;
  const double cx = box.left + rx, cy = box.top + ry;
  // Every sector of a pie has the same centre and radii: their texts are made once.
  // Two arcs of half the sweep each: never a large arc, and a full turn is drawn too.
  // Counter-clockwise on the page is SVG's negative direction (sweep flag 0).
  std::string& centre = buffers_->pieCentre;
  std::string& arc = buffers_->pieArc;
  const bool backwards = sweep < 0;
  if (!sectorBox_ || sectorBox_->left != box.left || sectorBox_->top != box.top ||
      sectorBox_->width != box.width || sectorBox_->height != box.height ||
      sectorBackwards_ != backwards) {
    sectorBox_ = box;
    sectorBackwards_ = backwards;
    arcEndUnits_.reset();
    centre = "<path class=\"sector\" d=\"M";
    appendPoint(centre, cx, cy);
    centre += 'L';
    arc = "A";
    appendPoint(arc, std::abs(rx), std::abs(ry));
    arc += backwards ? " 0 0 1 "sv : " 0 0 0 "sv;
  }
  MarkupText& out = openElement(kMiddle);
  out += centre;
  if (arcEndUnits_ == start) {
    out += buffers_->arcEnd;
  } else {
    appendArcPoint(out, cx, cy, rx, ry, start);
  }
  out += arc;
  appendArcPoint(out, cx, cy, rx, ry, start + sweep / 2);
  out += arc;
  const size_t end = out.size();
  appendArcPoint(out, cx, cy, rx, ry, start + sweep);
  buffers_->arcEnd.assign(out.since(end));
  arcEndUnits_ = start + sweep;
  out += "Z\""sv;
  appendGradientFill(out, fill);
  out += " stroke=\"#FFFFFF\" stroke-linejoin=\"round\"><title>"sv;
  appendCaptionText(out, caption);
  out += "</title></path>"sv;
  closeElement();
  cover(box);
}

void SvgWriter::dot(double x, double y) {
  flushSeries();
  MarkupText& out = openElement(kTop);
  appendNumbered(out, "<circle class=\"dot\" cx=\"", {x, y}, {"\" cy=\""sv});
  out += "\" r=\"2\" fill=\"#111111\" stroke=\"#111111\"/>"sv;
  closeElement();
  cover(Box{x - 2, y - 2, 4, 4});
}

void SvgWriter::leaderLine(double x1, double y1, double x2, double y2) {
  flushSeries();
  MarkupText& out = openElement(kMiddle);
  appendNumbered(out, "<line class=\"leader\" x1=\"", {x1, y1, x2, y2},
                 {"\" y1=\""sv, "\" x2=\""sv, "\" y2=\""sv});
  out += "\" stroke=\"#111111\"/>"sv;
  closeElement();
  cover(x1, y1);
  cover(x2, y2);
}

void SvgWriter::leaderText(std::string_view label, double value, std::string_view percent) {
  std::string& text = buffers_->text;
  text.assign(label);
  text += " ("sv;
  appendNumber(text, value);
  text += ") "sv;
  text += percent;
  text += '%';
  labelText(Align::kLeft, text);
}

void SvgWriter::title(double left, double top, double width, std::string_view text) {
  flushSeries();
  MarkupText& out = openElement(kBack);
  appendLabelOpen(out, Box{left, top, width, kTitleHeight}, "<svg class=\"title\" x=\"",
                  Align::kCenter);
  appendXmlEscaped(out, text);
  out += "</text></svg>"sv;
  closeElement();
}

}  // namespace orvo
