// The VML templates the chart tests build their expected markup from, one function per
// template with its numbers given as text, written from the templates themselves and never
// from the renderers' output. The bar chart wraps some pieces in a VML conditional (ifVml).
#pragma once

#include <string>

namespace orvo::testing::markup {

using S = std::string;

inline S n(int x) { return std::to_string(x); }

// `piece` inside the conditional comment that only VML-capable browsers read.
inline S ifVml(const S& piece) { return "<!--[if gte vml 1]>" + piece + "<![endif]-->"; }

inline const S kLineOpening =
    "<v:line id='_x0000_s1027' alt='' style='position:absolute;left:0;text-align:left;top:0;"
    "flip:y;z-index:-1' from='";

inline S plainLine(const S& x1, const S& y1, const S& x2, const S& y2) {
  return kLineOpening + x1 + "px," + y1 + "px' to='" + x2 + "px," + y2 + "px'/>";
}
inline S gridLine(const S& x1, const S& y1, const S& x2, const S& y2) {
  return kLineOpening + x1 + "px," + y1 + "px' to='" + x2 + "px," + y2 + "px' strokecolor='" +
         "#69f" + "'/>";
}
inline S background(const S& p, const S& y, const S& w, const S& h) {
  return "<v:rect id='_x0000_s1027' alt='' style='position:absolute;left:" + p + "px;top:" + y +
         "px;width:" + w + "px;height:" + h +
         "px;z-index:-1' fillcolor='#9cf' stroked='f'><v:fill rotate='t' angle='-45' "
         "focus='100%' type='gradient'/></v:rect>";
}
// The opening of a label box; its body (textBody) follows.
inline S labelBox(const S& x, const S& y, const S& w, const S& h = "18") {
  return "<v:shape id='_x0000_s1025' type='#_x0000_t202' alt='' style='position:absolute;left:" +
         x + "px;top:" + y + "px;width:" + w + "px;height:" + h + "px;z-index:1'>";
}
// The body of a label box, aligned "left", "center" or "right", closing the box.
inline S textBody(const S& align, const S& body) {
  return "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' "
         "width='100%' height='100%'><tr><td align='" +
         align + "'>" + body + "</td></tr></table></v:textbox></v:shape>";
}
// The body of a pie leader's box: its table's width is written unquoted.
inline S leaderBody(const S& body) {
  return "<v:textbox inset='0px,0px,0px,0px'><table cellspacing='3' cellpadding='0' "
         "width=100% height='100%'><tr><td align='left'>" +
         body + "</td></tr></table></v:textbox></v:shape>";
}
inline S swatch(const S& left, const S& top, const S& light, const S& strong) {
  return "<v:rect id='_x0000_s1040' alt='' style='position:absolute;left:" + left +
         "px;top:" + top + "px;width:30px;height:20px;z-index:1' fillcolor='" + light + "'>" +
         "<v:fill color2='" + strong + "' rotate='t' focus='100%' type='gradient'/></v:rect>";
}
inline S title(const S& p, const S& top, const S& w, const S& body) {
  return "<v:textbox inset='0px,0px,0px,0px' style='position:absolute;left:" + p + "px;top:" + top +
         "px;width:" + w + "px;height:" + "20" +
         "px;z-index:-1' ><table  border='0' cellpadding='1' cellspacing='2' width='100%' "
         "height='100%'><tr><td align='center'>" +
         body + "</td></tr></table></v:textbox></v:shape>";
}

}  // namespace orvo::testing::markup
