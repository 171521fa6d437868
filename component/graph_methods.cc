// The method table of Graph: names, parameters and declared types in interface order, and
// the dispatch of a late-bound call to the member function. A method whose feature is not
// built yet answers like an unknown one (438).
#include <array>

#include "component/graph.h"
#include "platform/error.h"

namespace orvo {

namespace {

constexpr ParamInfo var(std::string_view name) { return {name, ParamType::Variant, true}; }

const std::array<MethodInfo, 18>& methodTable() {
  static const std::array<MethodInfo, 18> table = {{
      {"OnStartPage", {var("PassedScriptingContext")}},
      {"OnEndPage", {}},
      {"copyright", {var("i")}},
      {"GetConn", {}},
      {"save", {var("id"), var("a")}},
      {"index", {}},
      {"SayHello1", {}},
      {"tu",
       {{"id_tu", ParamType::Int16, true},
        {"time1", ParamType::Text, true},
        {"time2", ParamType::Text, true},
        {"str1", ParamType::Text, true},
        {"str2", ParamType::Text, true},
        {"int1", ParamType::Int32, true},
        {"int2", ParamType::Int32, true}}},
      {"makeColor", {{"maxLen", ParamType::Variant, false}}},
      {"table1",
       {var("t"), var("total"), var("table_x"), var("table_y"), var("thickness"),
        var("table_width"), var("all_width"), var("all_height"), var("table_type"),
        var("biaoti_tu")}},
      {"table2",
       {var("total2"), var("table_x"), var("table_y"), var("all_width"), var("all_height"),
        var("line_no"), var("biaoti_tu")}},
      {"table3",
       {var("t"), var("total1"), var("total"), var("table_x"), var("table_y"), var("all_width"),
        var("all_height"), var("table_type"), var("biaoti_tu")}},
      {"field", {}},
      {"del", {}},
      {"FormatSQL", {var("str")}},
      {"FormatStr", {var("str")}},
      {"forbid", {var("str")}},
      {"copyright_tishi", {}},
  }};
  return table;
}

}  // namespace

std::span<const MethodInfo> Graph::methods() const { return methodTable(); }

Variant Graph::invoke(size_t method, std::vector<Variant>& a) {
  switch (method) {
    case 0:
      OnStartPage(a[0]);
      return {};
    case 1:
      OnEndPage();
      return {};
    case 2:
      copyright(a[0]);
      return {};
    case 3:
      return GetConn();
    case 4:
      return save(a[0], a[1]);
    case 5:
      index();
      return {};
    case 6:
      SayHello1();
      return {};
    case 7: {
      // The declared types make these an Integer, four texts and two Longs.
      int16_t id_tu = a[0].integer();
      int32_t int1 = a[5].lng(), int2 = a[6].lng();
      tu(id_tu, a[1].str(), a[2].str(), a[3].str(), a[4].str(), int1, int2);
      a[0] = static_cast<short>(id_tu);
      a[5] = static_cast<int>(int1);
      a[6] = static_cast<int>(int2);
      return {};
    }
    case 8:
      return makeColor(a[0]);
    case 9:
      return table1(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    case 10:
      return table2(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 11:
      return table3(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    case 12:
      field();
      return {};
    case 13:
      del();
      return {};
    case 14:
      return FormatSQL(a[0]);
    case 15:
      return FormatStr(a[0]);
    case 16:
      return forbid(a[0]);
    case 17:
      copyright_tishi();
      return {};
    default:
      break;  // not built yet
  }
  raise(errc::kNoSuchMethod);
}

}  // namespace orvo
