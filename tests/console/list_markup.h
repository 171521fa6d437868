// The chart list's fixed pieces as the console writes them, for the tests of the list and of
// the console page around it.
#pragma once

#include <string>

namespace orvo::testing {

// The list table with its five header cells, as the page writes it after the toolbar row.
inline const std::string kListHead =
    std::string(
        "<table width=100%  border=1 align=center cellSpacing=0  "
        "borderColorLight=#6595D6 borderColorDark=white>") +
    "<tr>" +
    "<td width=50% height=20 background=bg1.gif class=STYLE3><div align=center "
    "class=STYLE6><strong class=STYLE4>图表名称</strong></div></td>" +
    "<td width=20% background=bg1.gif class=STYLE3><div align=center class=STYLE6><strong "
    "class=STYLE4>图表类型</strong></div></td>" +
    "<td width=20% background=bg1.gif class=STYLE6><div align=center><strong>最后修改时间"
    "</strong></div></td>" +
    "<td width=5% background=bg1.gif class=STYLE3><div align=center class=STYLE6>"
    "<strong>修改</strong></div></td>" +
    "<td width=5% background=bg1.gif class=STYLE3><div align=center class=STYLE6>"
    "<strong>删除</strong></div></td>  </tr>";

inline const std::string kTotalsHead =
    " </table></td></tr><tr><td height=20 class=STYLE4><span class=STYLE3>";
inline const std::string kFrameEnd = " &nbsp;</span></td></tr></table>";

inline std::string totals(int count) {
  return "   (&nbsp;共&nbsp;" + std::to_string(count) + "&nbsp;张图&nbsp;)";
}

// The list of an empty store: the header cells and the totals row, which close the frame.
inline const std::string kEmptyList = kListHead + kTotalsHead + totals(0) + kFrameEnd;

}  // namespace orvo::testing
