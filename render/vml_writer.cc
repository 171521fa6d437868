// VmlWriter: the fixed VML templates of the chart markup, assembled piece by piece into one
// reused buffer per element. Templates that differ only in a quote character, an id, a
// z-index or an optional attribute are built by the same append function.
#include "render/vml_writer.h"

#include <optional>

#include "platform/convert.h"

namespace orvo {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kIfVml = "<!--[if gte vml 1]>";
constexpr std::string_view kEndIf = "<![endif]-->";
constexpr std::string_view kCr = "\r";
constexpr std::string_view kGridColour = "#69f";
constexpr std::string_view kDarkColour = "#111111";
constexpr std::string_view kTextboxOpen = "<v:textbox inset='0px,0px,0px,0px'";
constexpr std::string_view kTextClose = "</td></tr></table></v:textbox></v:shape>";
constexpr std::string_view kLineClose = "</v:line>";

// "position:absolute;left:Lpx;top:Tpx;width:Wpx;height:Hpx;" (the z-index follows).
void appendPlacement(std::string& out, const Box& box) {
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

// The same placement with the top, width and height given as text.
void appendPlacement(std::string& out, const BackgroundPlacement& placement) {
  out += "position:absolute;left:"sv;
  appendNumberText(out, placement.left);
  out += "px;top:"sv;
  out += placement.top;
  out += "px;width:"sv;
  out += placement.width;
  out += "px;height:"sv;
  out += placement.height;
  out += "px;"sv;
}

// A gradient fill; the far colour and the angle are left out when not given.
void appendFill(std::string& out, std::optional<std::string_view> color2,
                std::optional<std::string_view> angle, bool focus) {
  out += "<v:fill "sv;
  if (color2) {
    out += "color2='"sv;
    out += *color2;
    out += "' "sv;
  }
  out += "rotate='t' "sv;
  if (angle) {
    out += "angle='"sv;
    out += *angle;
    out += "' "sv;
  }
  if (focus) out += "focus='100%' "sv;
  out += "type='gradient'/>"sv;
}

// "<v:rect id='ID' alt='' style='PLACEMENT z-index:Z' fillcolor='C'" (tag left open).
template <typename Placement>
void appendRectOpen(std::string& out, std::string_view id, const Placement& box, std::string_view z,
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

// One end point of a line: NAME qXpx,Ypxq, e.g. " from='70px,120.5px'".
void appendEndPoint(std::string& out, std::string_view name, char q, double x, double y) {
  out += name;
  out += q;
  appendNumberText(out, x);
  out += "px,"sv;
  appendNumberText(out, y);
  out += "px"sv;
  out += q;
}

// A line's opening tag up to and including its end points, quoted with q:
// "<v:line id=qIDq alt=qq style='...' from=qX1px,Y1pxq to=qX2px,Y2pxq" (tag left open).
void appendLineOpen(std::string& out, char q, std::string_view id, bool flip, std::string_view z,
                    double x1, double y1, double x2, double y2) {
  out += "<v:line id="sv;
  out += q;
  out += id;
  out += q;
  out += " alt="sv;
  out += q;
  out += q;
  out += " style='position:absolute;left:0;text-align:left;top:0;"sv;
  if (flip) out += "flip:y;"sv;
  out += "z-index:"sv;
  out += z;
  out += '\'';
  appendEndPoint(out, " from=", q, x1, y1);
  appendEndPoint(out, " to=", q, x2, y2);
}

// " coordsize=q21600,21600q strokecolor=qCq strokeweight=qWq>" of segments and leaders.
void appendStroke(std::string& out, char q, std::string_view colour, std::string_view weight) {
  out += " coordsize="sv;
  out += q;
  out += "21600,21600"sv;
  out += q;
  out += " strokecolor="sv;
  out += q;
  out += colour;
  out += q;
  out += " strokeweight="sv;
  out += q;
  out += weight;
  out += q;
  out += '>';
}

// A 4 x 4 px shape centred on (x, y), filled and stroked in one colour, then CR. `z` is the
// z-index piece as the template spells it (with or without a leading blank).
void appendPoint(std::string& out, std::string_view tag, char q, std::string_view id,
                 std::string_view z, double x, double y, std::string_view colour) {
  out += "<v:"sv;
  out += tag;
  out += " id="sv;
  out += q;
  out += id;
  out += q;
  out += " style='"sv;
  appendPlacement(out, Box{x - 2, y - 2, 4, 4});
  out += z;
  out += "' fillcolor="sv;
  out += q;
  out += colour;
  out += q;
  out += " strokecolor="sv;
  out += q;
  out += colour;
  out += q;
  out += "/>"sv;
  out += kCr;
}

void appendLabelBox(std::string& out, const Box& box) {
  out += "<v:shape id='_x0000_s1025' type='#_x0000_t202' alt='' style='"sv;
  appendPlacement(out, box);
  out += "z-index:1'>"sv;
}

std::string_view alignWord(Align align) {
  switch (align) {
    case Align::kLeft:
      return "left";
    case Align::kCenter:
      return "center";
    case Align::kRight:
      break;
  }
  return "right";
}

void appendCellOpen(std::string& out, Align align) {
  out += "<tr><td align='"sv;
  out += alignWord(align);
  out += "'>"sv;
}

// A label body up to its text; the pie leader's table has its width unquoted.
void appendTextOpen(std::string& out, Align align, bool quotedWidth = true) {
  out += kTextboxOpen;
  out += "><table cellspacing='3' cellpadding='0' width="sv;
  out += quotedWidth ? "'100%'" : "100%";
  out += " height='100%'>"sv;
  appendCellOpen(out, align);
}

void appendTextClose(std::string& out, LabelEnd end) {
  out += kTextClose;
  if (end == LabelEnd::kCloseGroup) out += kEndIf;
}

std::string_view dashStyle(double lineType) {
  if (lineType == 2) return "1 1";
  if (lineType == 3) return "dash";
  if (lineType == 4) return "dashDot";
  if (lineType == 5) return "longDash";
  if (lineType == 6) return "longDashDot";
  if (lineType == 7) return "longDashDotDot";
  return {};
}

}  // namespace

VmlWriter::VmlWriter(Response& response, Wrapping wrapping)
    : response_(response), conditional_(wrapping == Wrapping::kConditional) {
  buffer_.reserve(512);
}

void VmlWriter::flush() {
  response_.write(buffer_);
  buffer_.clear();
}

void VmlWriter::background(const BackgroundPlacement& placement) {
  if (conditional_) buffer_ += kIfVml;
  appendRectOpen(buffer_, "_x0000_s1027", placement, "-1", "#9cf");
  buffer_ += " stroked='f'>"sv;
  appendFill(buffer_, std::nullopt, "-45", true);
  buffer_ += "</v:rect>"sv;
  if (conditional_) buffer_ += kEndIf;
  flush();
}

void VmlWriter::appendLine(double x1, double y1, double x2, double y2, bool grid) {
  if (conditional_) buffer_ += kIfVml;
  appendLineOpen(buffer_, '\'', "_x0000_s1027", true, "-1", x1, y1, x2, y2);
  if (grid) {
    buffer_ += " strokecolor='"sv;
    buffer_ += kGridColour;
    buffer_ += '\'';
  }
  buffer_ += "/>"sv;
  if (conditional_) buffer_ += kEndIf;
  flush();
}

void VmlWriter::plainLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, false);
}

void VmlWriter::gridLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, true);
}

void VmlWriter::openLabelGroup() {
  buffer_ += kIfVml;
  flush();
}

void VmlWriter::label(const Box& box, Align align, std::string_view text, LabelEnd end) {
  appendLabelBox(buffer_, box);
  appendTextOpen(buffer_, align);
  buffer_ += text;
  appendTextClose(buffer_, end);
  flush();
}

void VmlWriter::label(const Box& box, Align align, double number, LabelEnd end) {
  appendLabelBox(buffer_, box);
  appendTextOpen(buffer_, align);
  appendNumberText(buffer_, number);
  appendTextClose(buffer_, end);
  flush();
}

void VmlWriter::labelBox(const Box& box) {
  appendLabelBox(buffer_, box);
  flush();
}

void VmlWriter::labelText(Align align, std::string_view text, LabelEnd end) {
  appendTextOpen(buffer_, align);
  buffer_ += text;
  appendTextClose(buffer_, end);
  flush();
}

void VmlWriter::labelText(Align align, double number, LabelEnd end) {
  appendTextOpen(buffer_, align);
  appendNumberText(buffer_, number);
  appendTextClose(buffer_, end);
  flush();
}

void VmlWriter::bar(const Box& box, std::string_view strong, std::string_view light,
                    double thickness, double /*depth*/, BarGradient gradient,
                    const ShapeCaption& /*caption*/) {
  appendRectOpen(buffer_, "_x0000_s1025", box, "1", strong);
  buffer_ += '>';
  if (gradient == BarGradient::kVertical) {
    appendFill(buffer_, light, std::nullopt, false);
  } else {
    appendFill(buffer_, light, "-90", true);
  }
  buffer_ += "<o:extrusion v:ext='view' backdepth='"sv;
  appendNumberText(buffer_, thickness);
  buffer_ += "pt' color='"sv;
  buffer_ += strong;
  buffer_ += "' on='t'/></v:rect>"sv;
  flush();
}

void VmlWriter::segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                            std::string_view weight, std::string_view /*series*/) {
  appendLineOpen(buffer_, '"', "_x0000_s1025", false, "1", x1, y1, x2, y2);
  appendStroke(buffer_, '"', colour, weight);
  flush();
}

void VmlWriter::dash(double lineType) {
  std::string_view style = dashStyle(lineType);
  if (style.empty()) return;
  buffer_ += "<v:stroke dashstyle='"sv;
  buffer_ += style;
  buffer_ += "'/>"sv;
  flush();
}

void VmlWriter::segmentClose() {
  buffer_ += kLineClose;
  buffer_ += kCr;
  flush();
}

void VmlWriter::marker(double pointType, double x, double y, std::string_view colour,
                       const ShapeCaption& /*caption*/) {
  if (pointType == 2) {
    appendPoint(buffer_, "rect", '"', "_x0000_s1027", " z-index:2", x, y, colour);
  } else if (pointType == 3) {
    appendPoint(buffer_, "oval", '"', "_x0000_s1026", "z-index:1", x, y, colour);
  } else {
    return;
  }
  flush();
}

void VmlWriter::legendFrame(const Box& box) {
  buffer_ += "<v:rect id='_x0000_s1025' style='"sv;
  appendPlacement(buffer_, box);
  buffer_ += "z-index:1'/>"sv;
  flush();
}

void VmlWriter::swatch(double left, double top, std::string_view fill, std::string_view fill2) {
  appendRectOpen(buffer_, "_x0000_s1040", Box{left, top, 30, 20}, "1", fill);
  buffer_ += '>';
  appendFill(buffer_, fill2, std::nullopt, true);
  buffer_ += "</v:rect>"sv;
  flush();
}

void VmlWriter::legendValueText(double value, std::string_view percent) {
  appendTextOpen(buffer_, Align::kLeft);
  buffer_ += '(';
  appendNumberText(buffer_, value);
  buffer_ += ')';
  buffer_ += percent;
  buffer_ += '%';
  appendTextClose(buffer_, LabelEnd::kShape);
  flush();
}

void VmlWriter::sector(const Box& box, double start, double sweep, std::string_view light,
                       std::string_view strong, const ShapeCaption& /*caption*/) {
  buffer_ += "<v:shape id='_x0000_s1025' alt='' style='"sv;
  appendPlacement(buffer_, box);
  buffer_ +=
      "z-index:1' coordsize='1500,1400' o:spt='100' adj='0,,0' "
      "path='m750,700ae750,700,750,700,";
  appendNumberText(buffer_, start);
  buffer_ += ',';
  appendNumberText(buffer_, sweep);
  buffer_ += "xe' fillcolor='"sv;
  buffer_ += light;
  buffer_ += "' strokecolor='#FFFFFF'>"sv;
  appendFill(buffer_, strong, std::nullopt, true);
  buffer_ +=
      "<v:stroke joinstyle='round'/><v:formulas/><v:path o:connecttype='segments'/>"
      "</v:shape>";
  buffer_ += kCr;
  flush();
}

void VmlWriter::dot(double x, double y) {
  appendPoint(buffer_, "oval", '\'', "_x0000_s1027", " z-index:2", x, y, kDarkColour);
  flush();
}

void VmlWriter::leaderLine(double x1, double y1, double x2, double y2) {
  appendLineOpen(buffer_, '\'', "_x0000_s1025", false, "1", x1, y1, x2, y2);
  appendStroke(buffer_, '\'', kDarkColour, "1px");
  buffer_ += kLineClose;
  flush();
}

void VmlWriter::leaderText(std::string_view label, double value, std::string_view percent) {
  appendTextOpen(buffer_, Align::kLeft, false);
  buffer_ += label;
  buffer_ += " ("sv;
  appendNumberText(buffer_, value);
  buffer_ += ") "sv;
  buffer_ += percent;
  buffer_ += '%';
  appendTextClose(buffer_, LabelEnd::kShape);
  flush();
}

void VmlWriter::title(double left, double top, double width, std::string_view text) {
  buffer_ += kTextboxOpen;
  buffer_ += " style='"sv;
  appendPlacement(buffer_, Box{left, top, width, 20});
  buffer_ +=
      "z-index:-1' ><table  border='0' cellpadding='1' cellspacing='2' width='100%' "
      "height='100%'>";
  appendCellOpen(buffer_, Align::kCenter);
  buffer_ += text;
  buffer_ += kTextClose;
  flush();
}

}  // namespace orvo
