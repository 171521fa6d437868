// The text pieces the SVG writer's files share: XML escaping, numbers and attributes, the
// tooltips of data shapes, shades and dash arrays. Each piece appends to an element being
// assembled (MarkupText) or to a kept text (std::string) alike.
//
// Internal to the SVG writer (svg_*.cc); every function is safe on any thread.
#pragma once

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/number_text.h"
#include "render/chart_vocabulary.h"
#include "render/markup_text.h"
#include "render/shape_geometry.h"
#include "render/svg_escape.h"

namespace orvo {

namespace svg {

using namespace std::string_view_literals;

template <typename Out>
void appendNumber(Out& out, double x) {
  appendNumberText(out, x);
}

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

// "x,y"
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
void appendNumbered(Out& out, std::string_view open, std::initializer_list<double> numbers,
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
void appendBoxNumbers(Out& out, std::string_view open, const Box& box) {
  appendNumbered(out, open, {box.left, box.top, box.width, box.height},
                 {"\" y=\""sv, "\" width=\""sv, "\" height=\""sv});
}

// <title>text</title>, the tooltip of a series line.
template <typename Out>
void appendTitle(Out& out, std::string_view text) {
  out += "<title>"sv;
  appendXmlEscaped(out, text);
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

// ` stroke-dasharray="..."` of a dash pattern; nothing for a solid line.
template <typename Out>
void appendDashArray(Out& out, const DashPattern& pattern) {
  if (pattern.solid()) return;
  out += " stroke-dasharray=\""sv;
  for (size_t i = 0; i < pattern.count; ++i) {
    if (i > 0) out += ' ';
    appendNumber(out, pattern.lengths[i]);
  }
  out += '"';
}

// ` fill="#rrggbb"` with `colour` ("#rgb" or "#rrggbb") in a darker shade (every channel times
// `factor`); other colours as given.
template <typename Out>
void appendDarkerFill(Out& out, std::string_view colour, double factor) {
  const std::optional<Rgb> rgb = parseHexColour(colour);
  if (!rgb) {
    appendAttr(out, "fill", colour);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const Rgb shade = darkerShade(*rgb, factor);
  char fill[] = " fill=\"#rrggbb\"";
  const uint8_t channels[] = {shade.red, shade.green, shade.blue};
  for (size_t i = 0; i < 3; ++i) {
    fill[8 + 2 * i] = kHex[channels[i] / 16];
    fill[9 + 2 * i] = kHex[channels[i] % 16];
  }
  out.append(fill, sizeof fill - 1);
}

// The number text of `x` written into `buffer` (of kNumberTextCapacity characters).
inline std::string_view numberIn(char* buffer, double x) {
  return {buffer, static_cast<size_t>(writeNumberText(buffer, x) - buffer)};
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
  const int fraction = static_cast<int>(n % 10000);
  if (fraction == 0) return;
  char decimals[5] = {
      '.', static_cast<char>('0' + fraction / 1000), static_cast<char>('0' + fraction / 100 % 10),
      static_cast<char>('0' + fraction / 10 % 10), static_cast<char>('0' + fraction % 10)};
  size_t length = 5;
  while (decimals[length - 1] == '0') --length;
  out.append(decimals, length);
}

// A point the writer computes, as "x,y" of two coordinates.
template <typename Out>
void appendCoordinates(Out& out, Point p) {
  appendCoordinate(out, p.x);
  out += ',';
  appendCoordinate(out, p.y);
}

}  // namespace svg
}  // namespace orvo
