// The shapes of a drawn chart, read back from its VML and from its SVG into one form, so that
// a test can find the two drawings equal: every shape with the page coordinates it is seen at.
// The VML is read by its templates (a line with flip:y is seen mirrored in its bounding box);
// the SVG with expat, which also proves it well-formed XML.
#pragma once

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace orvo::testing::shapes {

// One shape: its kind, its numbers (positions and sizes, as listed per kind below) and its
// text (a label's alignment and text).
//   background, bar, legend, swatch: left, top, width, height (a negative size turned around)
//   plain, grid, leader, segment: x1, y1, x2, y2 as seen; a segment's colour is its text
//   square, circle, dot: the centre
//   label, title: left, top, width, height; text "align|text"
//   sector: centre, radii, start point, end point
struct Shape {
  std::string kind;
  std::vector<double> numbers;
  std::string text;
};

inline std::string describe(const Shape& s) {
  std::ostringstream out;
  out << s.kind << "(";
  for (size_t i = 0; i < s.numbers.size(); ++i) out << (i ? ", " : "") << s.numbers[i];
  out << ")" << (s.text.empty() ? "" : " " + s.text);
  return out.str();
}

// The shapes sorted, so that two drawings compare whatever order their layers give them.
inline std::vector<Shape> sorted(std::vector<Shape> shapes) {
  std::sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.text != b.text) return a.text < b.text;
    for (size_t i = 0; i < std::min(a.numbers.size(), b.numbers.size()); ++i) {
      if (std::abs(a.numbers[i] - b.numbers[i]) > 1e-6) return a.numbers[i] < b.numbers[i];
    }
    return a.numbers.size() < b.numbers.size();
  });
  return shapes;
}

// Equal kinds and texts, and numbers equal to a ten-thousandth of a pixel (the SVG writes the
// points it computes itself, on a pie's rim, to that precision).
inline bool sameShape(const Shape& a, const Shape& b) {
  if (a.kind != b.kind || a.text != b.text || a.numbers.size() != b.numbers.size()) return false;
  for (size_t i = 0; i < a.numbers.size(); ++i) {
    if (std::abs(a.numbers[i] - b.numbers[i]) > 1e-4) return false;
  }
  return true;
}

inline Shape boxShape(std::string kind, double x, double y, double w, double h,
                      std::string text = {}) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  return {std::move(kind), {x, y, w, h}, std::move(text)};
}

// A point of a pie's ellipse at `units` of 1/65536 degree, counter-clockwise from three o'clock.
inline std::pair<double, double> arcPoint(double cx, double cy, double rx, double ry,
                                          double units) {
  const double a = units / 65536 * (3.14159265358979323846 / 180);
  return {cx + rx * std::cos(a), cy - ry * std::sin(a)};
}

// --- VML ---

using Attributes = std::map<std::string, std::string>;

inline Attributes attributesOf(const std::string& tag) {
  static const std::regex kAttr("([A-Za-z][\\w:]*)=(?:'([^']*)'|\"([^\"]*)\")");
  Attributes out;
  for (std::sregex_iterator it(tag.begin(), tag.end(), kAttr), end; it != end; ++it) {
    out[(*it)[1]] = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
  }
  return out;
}

// The number of a "NAME:Npx" in a VML style.
inline double styleNumber(const std::string& style, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(style, m, std::regex("(?:^|;)" + name + ":([-0-9.eE+]+)px"))) {
    return std::nan("");
  }
  return std::stod(m[1]);
}

inline std::pair<double, double> pointOf(const std::string& text) {  // "12.5px,30px"
  size_t comma = text.find(',');
  return {std::stod(text.substr(0, comma)), std::stod(text.substr(comma + 1))};
}

// A v:rect by its template: the background, a swatch, the legend frame, a square marker or a
// bar.
inline Shape vmlRect(Attributes& a, double x, double y, double w, double h) {
  const std::string fill = a.contains("fillcolor") ? a["fillcolor"] : "";
  if (fill == "#9cf") return boxShape("background", x, y, w, h);
  if (a["id"] == "_x0000_s1040") return boxShape("swatch", x, y, w, h);
  if (fill.empty()) return boxShape("legend", x, y, w, h);
  if (a.contains("strokecolor")) return {"square", {x + 2, y + 2}, ""};
  return boxShape("bar", x, y, w, h);
}

// A v:line as it is seen: a grid, leader, series segment or plain line.
inline Shape vmlLine(Attributes& a, const std::string& style) {
  auto [x1, y1] = pointOf(a["from"]);
  auto [x2, y2] = pointOf(a["to"]);
  if (style.find("flip:y") != std::string::npos) std::swap(y1, y2);
  const bool stroked = a.contains("strokecolor");
  const std::string stroke = stroked ? a["strokecolor"] : "";
  std::string kind = stroke == "#69f"      ? "grid"
                     : stroke == "#111111" ? "leader"
                     : stroked             ? "segment"
                                           : "plain";
  return {kind, {x1, y1, x2, y2}, kind == "segment" ? stroke : ""};
}

// A sector's v:shape: its arc in the box.
inline Shape vmlSector(Attributes& a, double x, double y, double w, double h) {
  std::smatch m;
  std::regex_search(a["path"], m, std::regex("ae750,700,750,700,(-?\\d+),(-?\\d+)xe"));
  const double start = std::stod(m[1]), sweep = std::stod(m[2]);
  const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  auto [sx, sy] = arcPoint(cx, cy, rx, ry, start);
  auto [ex, ey] = arcPoint(cx, cy, rx, ry, start + sweep);
  return {"sector", {cx, cy, rx, ry, sx, sy, ex, ey}, ""};
}

// Every shape of a VML chart. `markup` is the chart's markup alone (no page frame).
inline std::vector<Shape> vmlShapes(const std::string& markup) {
  static const std::regex kTag("<(v:rect|v:line|v:oval|v:shape|v:textbox)\\b([^>]*)>");
  static const std::regex kCell("<td align='(\\w+)'>([\\s\\S]*?)</td></tr></table></v:textbox>");
  std::vector<Shape> out;
  for (std::sregex_iterator it(markup.begin(), markup.end(), kTag), end; it != end; ++it) {
    const std::string tag = (*it)[1];
    Attributes a = attributesOf((*it)[2]);
    const std::string style = a.contains("style") ? a["style"] : "";
    const double x = styleNumber(style, "left"), y = styleNumber(style, "top");
    const double w = styleNumber(style, "width"), h = styleNumber(style, "height");
    auto cellAfter = [&]() {
      std::smatch m;
      std::string rest = markup.substr(static_cast<size_t>(it->position() + it->length()));
      std::regex_search(rest, m, kCell);
      return m[1].str() + "|" + m[2].str();
    };
    if (tag == "v:rect") {
      out.push_back(vmlRect(a, x, y, w, h));
    } else if (tag == "v:line") {
      out.push_back(vmlLine(a, style));
    } else if (tag == "v:oval") {
      out.push_back({a.contains("fillcolor") && a["fillcolor"] == "#111111" ? "dot" : "circle",
                     {x + 2, y + 2},
                     ""});
    } else if (tag == "v:shape" && a.contains("type")) {
      out.push_back(boxShape("label", x, y, w, h, cellAfter()));
    } else if (tag == "v:shape") {
      out.push_back(vmlSector(a, x, y, w, h));
    } else if (tag == "v:textbox" && !style.empty()) {
      out.push_back(boxShape("title", x, y, w, h, cellAfter()));
    }
  }
  return out;
}

// --- SVG ---

struct Element {
  std::string name;
  Attributes attributes;
  std::string text;  // character data directly inside
  int parent = -1;
};

struct Document {
  std::vector<Element> elements;
  std::string error;  // expat's message when the text is not well-formed XML
};

inline Document parseXml(const std::string& text) {
  struct State {
    Document doc;
    std::vector<int> open;
  } state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* s = static_cast<State*>(data);
        Element e{name, {}, {}, s->open.empty() ? -1 : s->open.back()};
        for (int i = 0; attrs[i]; i += 2) e.attributes[attrs[i]] = attrs[i + 1];
        s->doc.elements.push_back(std::move(e));
        s->open.push_back(static_cast<int>(s->doc.elements.size()) - 1);
      },
      [](void* data, const XML_Char*) { static_cast<State*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* chars, int len) {
    auto* s = static_cast<State*>(data);
    if (!s->open.empty()) s->doc.elements[s->open.back()].text.append(chars, len);
  });
  if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
    state.doc.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                      std::to_string(XML_GetCurrentLineNumber(parser)) + " column " +
                      std::to_string(XML_GetCurrentColumnNumber(parser));
  }
  XML_ParserFree(parser);
  return state.doc;
}

// The <svg> elements of a page, each as its own text ("" when there is none).
inline std::vector<std::string> svgsOf(const std::string& page) {
  std::vector<std::string> out;
  for (size_t at = page.find("<svg "); at != std::string::npos; at = page.find("<svg ", at)) {
    // Nested label boxes are <svg> too: find the end of the outermost one.
    int depth = 0;
    size_t pos = at;
    while (true) {
      size_t open = page.find("<svg ", pos), close = page.find("</svg>", pos);
      if (close == std::string::npos) return out;
      if (open != std::string::npos && open < close) {
        ++depth;
        pos = open + 4;
      } else {
        pos = close + 6;
        if (--depth == 0) break;
      }
    }
    out.push_back(page.substr(at, pos - at));
    at = pos;
  }
  return out;
}

inline std::vector<double> numbersOf(const std::string& text) {
  static const std::regex kNumber("-?[0-9]+(?:\\.[0-9]+)?(?:[eE][-+]?[0-9]+)?");
  std::vector<double> out;
  for (std::sregex_iterator it(text.begin(), text.end(), kNumber), end; it != end; ++it) {
    out.push_back(std::stod(it->str()));
  }
  return out;
}

inline double number(const Element& e, const std::string& name) {
  auto it = e.attributes.find(name);
  return it == e.attributes.end() ? std::nan("") : std::stod(it->second);
}

// Every shape of one SVG chart (a document of parseXml).
inline std::vector<Shape> svgShapes(const Document& doc) {
  std::vector<Shape> out;
  for (size_t i = 0; i < doc.elements.size(); ++i) {
    const Element& e = doc.elements[i];
    auto cls = e.attributes.contains("class") ? e.attributes.at("class") : "";
    auto box = [&](const std::string& kind, std::string text = {}) {
      return boxShape(kind, number(e, "x"), number(e, "y"), number(e, "width"), number(e, "height"),
                      std::move(text));
    };
    const Element* parent = e.parent >= 0 ? &doc.elements[static_cast<size_t>(e.parent)] : nullptr;
    const bool inBar =
        parent && parent->attributes.contains("class") && parent->attributes.at("class") == "bar";
    if (e.name == "rect" && (cls == "background" || cls == "legend" || cls == "swatch")) {
      out.push_back(box(cls));
    } else if (e.name == "rect" && inBar) {
      out.push_back(box("bar"));
    } else if (e.name == "rect" && cls == "point") {
      out.push_back({"square", {number(e, "x") + 2, number(e, "y") + 2}, ""});
    } else if (e.name == "circle") {
      out.push_back({cls == "dot" ? "dot" : "circle", {number(e, "cx"), number(e, "cy")}, ""});
    } else if (e.name == "line") {
      const std::string stroke = e.attributes.at("stroke");
      std::string kind = cls == "leader" ? "leader" : stroke == "#69f" ? "grid" : "plain";
      out.push_back(
          {kind, {number(e, "x1"), number(e, "y1"), number(e, "x2"), number(e, "y2")}, ""});
    } else if (e.name == "polyline") {
      std::vector<double> p = numbersOf(e.attributes.at("points"));
      for (size_t k = 0; k + 3 < p.size(); k += 2) {
        out.push_back({"segment", {p[k], p[k + 1], p[k + 2], p[k + 3]}, e.attributes.at("stroke")});
      }
    } else if (e.name == "svg" && (cls == "label" || cls == "title")) {
      const Element& text = doc.elements[i + 1];
      auto anchor = text.attributes.find("text-anchor");
      std::string align = anchor == text.attributes.end() ? "left"
                          : anchor->second == "middle"    ? "center"
                                                          : "right";
      out.push_back(box(cls, align + "|" + text.text));
    } else if (e.name == "path" && cls == "sector") {
      // M cx,cy L sx,sy A rx,ry 0 0 f mx,my A rx,ry 0 0 f ex,ey Z
      std::vector<double> p = numbersOf(e.attributes.at("d"));
      out.push_back({"sector", {p[0], p[1], p[4], p[5], p[2], p[3], p[16], p[17]}, ""});
    }
  }
  return out;
}

}  // namespace orvo::testing::shapes
