// VmlWriter: the fixed VML templates of the chart markup, assembled piece by piece into one
// reused buffer per element. Templates that differ only in a quote character, an id, a
// z-index or an optional attribute are built by the same append function.
#include "render/vml_writer.h"

#include "platform/convert.h"
#include "render/html_text.h"
#include "render/legend_text.h"
#include "render/markup_text.h"

namespace orvo {
namespace {

using namespace std::string_view_literals;

// Opens a conditional block that kEndIf, or the kCloseGroup ending of appendTextClose, has to
// close. An opening without its partner would leave the markup after it inside the condition.
constexpr std::string_view kIfVml = "<!--[if gte vml 1]>";
constexpr std::string_view kEndIf = "<![endif]-->";
// Used by dot; leaderLine spells the same colour inside its own literal, so a change of the dark
// colour has to be made in both places.
constexpr std::string_view kDarkColour = "#111111";
// Stops before the tag's ">" so that title can still add a style attribute. Label bodies do not
// use it: appendTextOpen has the whole textbox tag in its own literals.
constexpr std::string_view kTextboxOpen = "<v:textbox inset='0px,0px,0px,0px'";
constexpr std::string_view kTextClose = "</td></tr></table></v:textbox></v:shape>";

// "position:absolute;left:Lpx;top:Tpx;width:Wpx;height:Hpx;" (the z-index follows). The
// helpers write into an element (MarkupText) or into a kept text (std::string) alike.
template <typename Out>
void appendPlacement(Out& out, const Box& box) {
  out += "position:absolute;left:"sv;
  appendNumberText(out, box.left);
  out += "px;top:"sv;
  appendNumberText(out, box.top);
  out += "px;width:"sv;
  appendNumberText(out, box.width);
  out += "px;height:"sv;
  appendNumberText(out, box.height);
  out += "px;"sv;
}

// "px;top:Tpx;width:Wpx;height:Hpx;": the end of a placement whose top, width and height are
// texts as stored.
template <typename Out>
void appendPlacementTail(Out& out, std::string_view top, std::string_view width,
                         std::string_view height) {
  out += "px;top:"sv;
  out += top;
  out += "px;width:"sv;
  out += width;
  out += "px;height:"sv;
  out += height;
  out += "px;"sv;
}

// The same placement with the top, width and height given as text.
template <typename Out>
void appendPlacement(Out& out, const BackgroundPlacement& placement) {
  out += "position:absolute;left:"sv;
  appendNumberText(out, placement.left);
  appendPlacementTail(out, placement.top, placement.width, placement.height);
}

// The same placement with all four given as text.
template <typename Out>
void appendPlacement(Out& out, const SectorPlacement& placement) {
  out += "position:absolute;left:"sv;
  out += placement.left;
  appendPlacementTail(out, placement.top, placement.width, placement.height);
}

// "<v:rect id='ID' alt='' style='PLACEMENT z-index:Z' fillcolor='C'" (tag left open).
template <typename Out, typename Placement>
void appendRectOpen(Out& out, std::string_view id, const Placement& box, std::string_view z,
                    std::string_view fill) {
  out += "<v:rect id='"sv;
  out += id;
  out += "' alt='' style='"sv;
  appendPlacement(out, box);
  out += "z-index:"sv;
  out += z;
  out += "' fillcolor='"sv;
  out += fill;
  out += '\'';
}

// The line templates in one quoting (VML lines quote their attributes with ' or with "): the
// opening tag up to the first end point, for the lines of the plot (id _x0000_s1027, flip:y,
// z-index:-1) and for series segments and leaders (id _x0000_s1025, z-index:1); the piece
// between the end points ("px' to='") and the end ("px'").
struct LineQuoting {
  // Both openings end just after the quote that starts the from attribute, so the first number
  // must follow with nothing in between.
  std::string_view gridOpen;
  std::string_view shapeOpen;
  std::string_view betweenEnds;
  // Closes the attribute but not the tag, which leaves room for stroke attributes and for the
  // choice between "/>" and ">".
  std::string_view end;
};

constexpr LineQuoting kSingleQuoted = {
    "<v:line id='_x0000_s1027' alt='' style='position:absolute;left:0;text-align:left;top:0;"
    "flip:y;z-index:-1' from='",
    "<v:line id='_x0000_s1025' alt='' style='position:absolute;left:0;text-align:left;top:0;"
    "z-index:1' from='",
    "px' to='", "px'"};
// The style attribute keeps its single quotes here too; the double quotes apply to id, alt and the
// two end points.
constexpr LineQuoting kDoubleQuoted = {
    "<v:line id=\"_x0000_s1027\" alt=\"\" style='position:absolute;left:0;text-align:left;"
    "top:0;flip:y;z-index:-1' from=\"",
    "<v:line id=\"_x0000_s1025\" alt=\"\" style='position:absolute;left:0;text-align:left;"
    "top:0;z-index:1' from=\"",
    "px\" to=\"", "px\""};

// A line's opening tag up to and including its end points (tag left open), each number
// written by `number(out, value)`: the number text, or a writer that reuses texts it wrote.
template <typename Out, typename NumberWriter>
void appendLineOpen(Out& out, std::string_view open, const LineQuoting& q, double x1, double y1,
                    double x2, double y2, NumberWriter number) {
  out += open;
  number(out, x1);
  out += "px,"sv;
  number(out, y1);
  out += q.betweenEnds;
  number(out, x2);
  out += "px,"sv;
  number(out, y2);
  out += q.end;
}

void appendLineOpen(MarkupText& out, std::string_view open, const LineQuoting& q, double x1,
                    double y1, double x2, double y2) {
  appendLineOpen(out, open, q, x1, y1, x2, y2,
                 [](MarkupText& text, double x) { appendNumberText(text, x); });
}

// A 4 x 4 px shape centred on (x, y), filled and stroked in one colour, then CR. `open` is the
// tag up to its style, `z` the z-index piece as the template spells it (with or without a
// leading blank) up to the fill colour's opening quote, `q` the quote character.
void appendPoint(MarkupText& out, std::string_view open, std::string_view z, char q, double x,
                 double y, std::string_view colour) {
  out += open;
  appendNumberText(out, x - 2);
  out += "px;top:"sv;
  appendNumberText(out, y - 2);
  out += "px;width:4px;height:4px;"sv;
  out += z;
  out += colour;
  out += q;
  out += " strokecolor="sv;
  out += q;
  out += colour;
  out += q;
  out += "/>\r"sv;
}

void appendLabelBox(MarkupText& out, const Box& box) {
  out += "<v:shape id='_x0000_s1025' type='#_x0000_t202' alt='' style='"sv;
  appendPlacement(out, box);
  out += "z-index:1'>"sv;
}

// A label body up to its text; the pie leader's table has its width unquoted.
void appendTextOpen(MarkupText& out, Align align, bool quotedWidth = true) {
  constexpr std::string_view kOpen[3] = {
      "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' width='100%' "
      "height='100%'><tr><td align='left'>",
      "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' width='100%' "
      "height='100%'><tr><td align='center'>",
      "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' width='100%' "
      "height='100%'><tr><td align='right'>"};
  if (quotedWidth) {
    out += kOpen[static_cast<size_t>(align)];
    return;
  }
  out +=
      "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' width=100% "
      "height='100%'><tr><td align='left'>"sv;
}

void appendTextClose(MarkupText& out, LabelEnd end) {
  out += end == LabelEnd::kCloseGroup ? "</td></tr></table></v:textbox></v:shape><![endif]-->"sv
                                      : kTextClose;
}

// Compares exactly, so 2 gives "1 1" while 1, 2.5 or 8 gives an empty view. An empty result tells
// dash to write no stroke element, and the line keeps its default stroke.
std::string_view dashStyle(double lineType) {
  if (lineType == 2) return "1 1";
  if (lineType == 3) return "dash";
  if (lineType == 4) return "dashDot";
  if (lineType == 5) return "longDash";
  if (lineType == 6) return "longDashDot";
  if (lineType == 7) return "longDashDotDot";
  return {};
}

// Upper estimates of an element's bytes, numbers of up to 17 characters and label texts of up
// to 64 bytes included. An estimate that falls short only makes the page grow once more.
constexpr size_t kLineBytes = 256;
constexpr size_t kLabelBytes = 448;
constexpr size_t kBarBytes = 416;
constexpr size_t kSegmentBytes = 352;
constexpr size_t kPointBytes = 256;
constexpr size_t kRectBytes = 320;
constexpr size_t kSectorBytes = 544;
// Counted once per chart, whereas the sizes above are multiplied by the number of elements of
// their kind.
constexpr size_t kChartBytes = 2048;  // background, axes' ends and title

}  // namespace

VmlWriter::VmlWriter(Response& response, Wrapping wrapping)
    : response_(response),
      text_(response.appendText()),
      conditional_(wrapping == Wrapping::kConditional) {}

VmlWriter::~VmlWriter() {
  markup_.abandon();
  if (open_) text_.resize(start_);
}

void VmlWriter::expect(const ChartShapes& shapes) {
  // For 10 lines, 10 labels and 5 bars this asks for 2048 + 2560 + 4480 + 2080 = 11168 bytes.
  response_.reserve(kChartBytes + shapes.lines * kLineBytes + shapes.labels * kLabelBytes +
                    shapes.bars * kBarBytes + shapes.segments * kSegmentBytes +
                    shapes.points * kPointBytes + shapes.rects * kRectBytes +
                    shapes.sectors * kSectorBytes);
}

void VmlWriter::finish() {
  markup_.abandon();
  if (open_) text_.resize(start_);
  open_ = false;
}

MarkupText& VmlWriter::open() {
  start_ = text_.size();
  open_ = true;
  markup_.start(text_);
  return markup_;
}

void VmlWriter::flush() {
  markup_.settle();
  open_ = false;
  response_.endAppend(start_);
}

void VmlWriter::background(const BackgroundPlacement& placement) {
  MarkupText& out = open();
  if (conditional_) out += kIfVml;
  appendRectOpen(out, "_x0000_s1027", placement, "-1", "#9cf");
  out += " stroked='f'><v:fill rotate='t' angle='-45' focus='100%' type='gradient'/></v:rect>"sv;
  if (conditional_) out += kEndIf;
  flush();
}

void VmlWriter::appendLine(double x1, double y1, double x2, double y2, bool grid) {
  MarkupText& out = open();
  if (conditional_) out += kIfVml;
  appendLineOpen(out, kSingleQuoted.gridOpen, kSingleQuoted, x1, y1, x2, y2);
  out += grid ? " strokecolor='#69f'/>"sv : "/>"sv;
  if (conditional_) out += kEndIf;
  flush();
}

void VmlWriter::plainLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, false);
}

void VmlWriter::gridLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, true);
}

void VmlWriter::openLabelGroup() {
  // Written whatever the wrapping mode is, so the last label of the group must be given
  // LabelEnd::kCloseGroup even in a writer made with kBare.
  open() += kIfVml;
  flush();
}

void VmlWriter::label(const Box& box, Align align, std::string_view text, LabelEnd end) {
  MarkupText& out = open();
  appendLabelBox(out, box);
  appendTextOpen(out, align);
  appendHtmlText(out, text);
  appendTextClose(out, end);
  flush();
}

void VmlWriter::label(const Box& box, Align align, double number, LabelEnd end) {
  MarkupText& out = open();
  appendLabelBox(out, box);
  appendTextOpen(out, align);
  appendNumberText(out, number);
  appendTextClose(out, end);
  flush();
}

void VmlWriter::labelBox(const Box& box) {
  // Leaves the v:shape open: a labelText, legendValueText or leaderText call must come next to add
  // the body and the closing tag.
  appendLabelBox(open(), box);
  flush();
}

void VmlWriter::labelText(Align align, std::string_view text, LabelEnd end) {
  MarkupText& out = open();
  appendTextOpen(out, align);
  appendHtmlText(out, text);
  appendTextClose(out, end);
  flush();
}

void VmlWriter::labelText(Align align, double number, LabelEnd end) {
  MarkupText& out = open();
  appendTextOpen(out, align);
  appendNumberText(out, number);
  appendTextClose(out, end);
  flush();
}

void VmlWriter::bar(const Box& box, std::string_view strong, std::string_view light,
                    double thickness, double /*depth*/, BarGradient gradient,
                    const ShapeCaption& /*caption*/) {
  MarkupText& out = open();
  appendRectOpen(out, "_x0000_s1025", box, "1", strong);
  out += "><v:fill color2='"sv;
  out += light;
  out += gradient == BarGradient::kVertical
             ? "' rotate='t' type='gradient'/><o:extrusion v:ext='view' backdepth='"sv
             : "' rotate='t' angle='-90' focus='100%' type='gradient'/>"
               "<o:extrusion v:ext='view' backdepth='"sv;
  appendNumberText(out, thickness);
  out += "pt' color='"sv;
  out += strong;
  out += "' on='t'/></v:rect>"sv;
  flush();
}

void VmlWriter::segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                            std::string_view weight, std::string_view /*series*/) {
  MarkupText& out = open();
  appendLineOpen(out, kDoubleQuoted.shapeOpen, kDoubleQuoted, x1, y1, x2, y2);
  out += " coordsize=\"21600,21600\" strokecolor=\""sv;
  out += colour;
  out += "\" strokeweight=\""sv;
  out += weight;
  out += "\">"sv;
  flush();
}

void VmlWriter::dash(double lineType) {
  std::string_view style = dashStyle(lineType);
  if (style.empty()) return;
  MarkupText& out = open();
  out += "<v:stroke dashstyle='"sv;
  out += style;
  out += "'/>"sv;
  flush();
}

void VmlWriter::segmentClose() {
  open() += "</v:line>\r"sv;
  flush();
}

void VmlWriter::marker(double pointType, double x, double y, std::string_view colour,
                       const ShapeCaption& /*caption*/) {
  // Type 2 draws a square and type 3 a circle. open() is called inside these branches, so another
  // type returns without having started an element.
  if (pointType == 2) {
    appendPoint(open(), "<v:rect id=\"_x0000_s1027\" style='position:absolute;left:",
                " z-index:2' fillcolor=\"", '"', x, y, colour);
  } else if (pointType == 3) {
    appendPoint(open(), "<v:oval id=\"_x0000_s1026\" style='position:absolute;left:",
                "z-index:1' fillcolor=\"", '"', x, y, colour);
  } else {
    return;
  }
  flush();
}

void VmlWriter::legendFrame(const Box& box) {
  MarkupText& out = open();
  out += "<v:rect id='_x0000_s1025' style='"sv;
  appendPlacement(out, box);
  out += "z-index:1'/>"sv;
  flush();
}

void VmlWriter::swatch(double left, double top, std::string_view fill, std::string_view fill2) {
  MarkupText& out = open();
  appendRectOpen(out, "_x0000_s1040", Box{left, top, 30, 20}, "1", fill);
  out += "><v:fill color2='"sv;
  out += fill2;
  out += "' rotate='t' focus='100%' type='gradient'/></v:rect>"sv;
  flush();
}

void VmlWriter::legendValueText(double value, std::string_view percent) {
  MarkupText& out = open();
  appendTextOpen(out, Align::kLeft);
  appendLegendValue(out, value, percent);
  appendTextClose(out, LabelEnd::kShape);
  flush();
}

void VmlWriter::legendCaption(std::string_view caption) {
  MarkupText& out = open();
  appendTextOpen(out, Align::kLeft);
  out += caption;
  appendTextClose(out, LabelEnd::kShape);
  flush();
}

void VmlWriter::sector(const Box& box, double start, double sweep, std::string_view light,
                       std::string_view strong, const ShapeCaption& /*caption*/) {
  if (!sectorPlaced_ || box.left != sectorBox_.left || box.top != sectorBox_.top ||
      box.width != sectorBox_.width || box.height != sectorBox_.height) {
    sectorPlacement_.clear();
    appendPlacement(sectorPlacement_, box);
    sectorBox_ = box;
    sectorPlaced_ = true;
  }
  writeSector(start, sweep, light, strong);
}

void VmlWriter::sector(const SectorPlacement& placement, double start, double sweep,
                       std::string_view light, std::string_view strong,
                       const ShapeCaption& /*caption*/) {
  sectorPlacement_.clear();
  appendPlacement(sectorPlacement_, placement);
  sectorPlaced_ = false;
  writeSector(start, sweep, light, strong);
}

void VmlWriter::writeSector(double start, double sweep, std::string_view light,
                            std::string_view strong) {
  MarkupText& out = open();
  out += "<v:shape id='_x0000_s1025' alt='' style='"sv;
  out += sectorPlacement_;
  out +=
      "z-index:1' coordsize='1500,1400' o:spt='100' adj='0,,0' "
      "path='m750,700ae750,700,750,700,"sv;
  appendNumberText(out, start);
  out += ',';
  appendNumberText(out, sweep);
  out += "xe' fillcolor='"sv;
  out += light;
  out += "' strokecolor='#FFFFFF'><v:fill color2='"sv;
  out += strong;
  out +=
      "' rotate='t' focus='100%' type='gradient'/><v:stroke joinstyle='round'/><v:formulas/>"
      "<v:path o:connecttype='segments'/></v:shape>\r"sv;
  flush();
}

void VmlWriter::dot(double x, double y) {
  appendPoint(open(),
              "<v:oval id='_x0000_s1027' style='position:absolute;left:", " z-index:2' fillcolor='",
              '\'', x, y, kDarkColour);
  flush();
}

void VmlWriter::appendLeaderNumber(MarkupText& out, double x) {
  for (const WrittenNumber& written : leaderNumbers_) {
    if (written.set && written.value == x) {
      out += written.text;
      return;
    }
  }
  const size_t start = out.size();
  appendNumberText(out, x);
  WrittenNumber& slot = leaderNumbers_[nextLeaderNumber_];
  nextLeaderNumber_ ^= 1;
  slot.set = true;
  slot.value = x;
  slot.text.assign(out.since(start));
}

void VmlWriter::leaderLine(double x1, double y1, double x2, double y2) {
  MarkupText& out = open();
  appendLineOpen(out, kSingleQuoted.shapeOpen, kSingleQuoted, x1, y1, x2, y2,
                 [this](MarkupText& text, double x) { appendLeaderNumber(text, x); });
  out += " coordsize='21600,21600' strokecolor='#111111' strokeweight='1px'></v:line>"sv;
  flush();
}

void VmlWriter::leaderText(std::string_view label, double value, std::string_view percent) {
  MarkupText& out = open();
  appendTextOpen(out, Align::kLeft, false);
  appendHtmlText(out, label);
  appendLeaderValue(out, value, percent);
  appendTextClose(out, LabelEnd::kShape);
  flush();
}

void VmlWriter::title(double left, double top, double width, std::string_view text) {
  MarkupText& out = open();
  out += kTextboxOpen;
  out += " style='"sv;
  appendPlacement(out, Box{left, top, width, 20});
  out +=
      "z-index:-1' ><table  border='0' cellpadding='1' cellspacing='2' width='100%' "
      "height='100%'><tr><td align='center'>"sv;
  out += text;
  out += kTextClose;
  flush();
}

}  // namespace orvo
