// The method table of Graph: every method callable by name, in interface order, with its
// parameters, their declared types and the member function it calls. A name outside the
// table answers 438.
#include <vector>

#include "component/graph.h"

namespace orvo {

namespace {

using Args = std::vector<Variant>;

// The third field is true for each parameter the member takes by non-const reference. makeColor
// takes maxLen as a const reference, so its entry spells out false instead of using this helper.
constexpr ParamInfo var(std::string_view name) { return {name, ParamType::Variant, true}; }

// Ties one table row to Graph. The callable reads its arguments by position, so the order of
// `params` and the indexes used in `code` must be changed together.
template <class Code>
MethodInfo entry(std::string_view name, std::vector<ParamInfo> params, Code code) {
  return bindMethod<Graph>(name, std::move(params), std::move(code));
}

// tu's declared types make its arguments an Integer, four texts and two Longs; the numbers
// the member changes go back as the same kinds.
void callTu(Graph& g, Args& a) {
  // The three numbers are copied into locals because tu needs references to fixed-width integers.
  // The texts need no copy: str() binds straight to tu's string references, so a change tu makes
  // to them lands in the argument itself.
  int16_t id_tu = a[0].integer();
  int32_t int1 = a[5].lng(), int2 = a[6].lng();
  g.tu(id_tu, a[1].str(), a[2].str(), a[3].str(), a[4].str(), int1, int2);
  // Copies the numbers back after the call: if tu turns int1 from 5 into 7, a[5] becomes 7 here.
  // When tu throws, these lines are skipped and the numbers keep their old values, while texts may
  // already have changed.
  a[0] = static_cast<short>(id_tu);
  a[5] = static_cast<int>(int1);
  a[6] = static_cast<int>(int2);
}

// The rows must stay in the order in which graph.h declares the interface.
std::vector<MethodInfo> buildTable() {
  return {
      entry("OnStartPage", {var("PassedScriptingContext")},
            [](Graph& g, Args& a) { g.OnStartPage(a[0]); }),
      entry("OnEndPage", {}, [](Graph& g, Args&) { g.OnEndPage(); }),
      entry("copyright", {var("i")}, [](Graph& g, Args& a) { g.copyright(a[0]); }),
      entry("GetConn", {}, [](Graph& g, Args&) { return g.GetConn(); }),
      entry("save", {var("id"), var("a")}, [](Graph& g, Args& a) { return g.save(a[0], a[1]); }),
      entry("index", {}, [](Graph& g, Args&) { g.index(); }),
      entry("SayHello1", {}, [](Graph& g, Args&) { g.SayHello1(); }),
      entry("tu",
            {{"id_tu", ParamType::Int16, true},
             {"time1", ParamType::Text, true},
             {"time2", ParamType::Text, true},
             {"str1", ParamType::Text, true},
             {"str2", ParamType::Text, true},
             {"int1", ParamType::Int32, true},
             {"int2", ParamType::Int32, true}},
            callTu),
      entry("makeColor", {{"maxLen", ParamType::Variant, false}},
            [](Graph& g, Args& a) { return g.makeColor(a[0]); }),
      entry("table1",
            {var("t"), var("total"), var("table_x"), var("table_y"), var("thickness"),
             var("table_width"), var("all_width"), var("all_height"), var("table_type"),
             var("biaoti_tu")},
            [](Graph& g, Args& a) {
              // Every parameter is a Variant&, so the compiler cannot notice two swapped indexes.
              // Positions also differ between the table methods: a[4] is thickness here,
              // all_height in table2 and table_y in table3.
              return g.table1(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
            }),
      entry("table2",
            {var("total2"), var("table_x"), var("table_y"), var("all_width"), var("all_height"),
             var("line_no"), var("biaoti_tu")},
            [](Graph& g, Args& a) { return g.table2(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); }),
      entry("table3",
            {var("t"), var("total1"), var("total"), var("table_x"), var("table_y"),
             var("all_width"), var("all_height"), var("table_type"), var("biaoti_tu")},
            [](Graph& g, Args& a) {
              return g.table3(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
            }),
      entry("field", {}, [](Graph& g, Args&) { g.field(); }),
      entry("del", {}, [](Graph& g, Args&) { g.del(); }),
      entry("FormatSQL", {var("str")}, [](Graph& g, Args& a) { return g.FormatSQL(a[0]); }),
      entry("FormatStr", {var("str")}, [](Graph& g, Args& a) { return g.FormatStr(a[0]); }),
      entry("forbid", {var("str")}, [](Graph& g, Args& a) { return g.forbid(a[0]); }),
      entry("copyright_tishi", {}, [](Graph& g, Args&) { g.copyright_tishi(); }),
  };
}

}  // namespace

std::span<const MethodInfo> Graph::methods() const {
  // Built on the first call, with initialisation guarded by the language, then shared by all Graph
  // objects. Being static, it keeps the returned span valid after the call.
  static const std::vector<MethodInfo> table = buildTable();
  return table;
}

}  // namespace orvo
