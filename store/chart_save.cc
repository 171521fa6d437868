// Graph::save: stores one chart definition from the fields of the console's editor form,
// as a new row ("add") or over the row with the given id (any other action word). The six
// number fields are checked first; every text is tidied with FormatStr or FormatSQL and cut
// to its column's length; the row is stamped with the time of the save. The row is written
// by one INSERT or UPDATE, so a save is stored whole or not at all.
#include <array>
#include <string>
#include <string_view>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/data.h"
#include "platform/date.h"
#include "platform/text.h"
#include "store/chart_store.h"

namespace orvo {

namespace {

// The form fields that must read as numbers before anything is opened.
constexpr std::array<std::string_view, 6> kNumberFields = {"high", "height",  "top",
                                                           "left", "int_ky1", "int_ky2"};

enum class Tidy { kStr, kSql };

// One column of the row and where its value comes from: the form field, the tidying helper
// and the number of characters kept (0 keeps the whole text).
struct ColumnSource {
  std::string_view column;
  std::string_view field;
  Tidy tidy;
  size_t keep;
};

constexpr std::array<ColumnSource, 14> kColumns = {{
    {"标题", "biaoti", Tidy::kStr, 0},
    {"数据库", "sjk", Tidy::kSql, 0},
    {"sql", "sql", Tidy::kSql, 0},
    {"左", "left", Tidy::kStr, 6},
    {"顶", "top", Tidy::kStr, 6},
    {"宽", "height", Tidy::kStr, 6},
    {"高", "high", Tidy::kStr, 6},
    {"图形类型", "kind", Tidy::kStr, 1},
    {"time_ky1", "time_ky1", Tidy::kStr, 19},
    {"time_ky2", "time_ky2", Tidy::kStr, 19},
    {"str_ky1", "str_ky1", Tidy::kSql, 50},
    {"str_ky2", "str_ky2", Tidy::kSql, 50},
    {"int_ky1", "int_ky1", Tidy::kStr, 9},
    {"int_ky2", "int_ky2", Tidy::kStr, 9},
}};

// The form field `name` tidied by FormatStr or FormatSQL, as text.
std::string tidiedField(Graph& graph, std::string_view name, Tidy tidy) {
  Variant value(graph.request().form(name));
  tidy == Tidy::kSql ? graph.FormatSQL(value) : graph.FormatStr(value);
  return CStr(value);
}

}  // namespace

Variant Graph::save(Variant& id, Variant& a) {
  const std::string action = CStr(a);
  for (std::string_view name : kNumberFields) {
    if (!IsNumeric(Variant(tidiedField(*this, name, Tidy::kStr)))) return Variant(action + "_no");
  }

  rs = std::make_shared<Recordset>();
  // The statement gets the decimal text of the converted id, never the caller's text.
  rs->open(selectChartById(CLng(id)), GetConn(), kOpenKeyset, kLockOptimistic, -1);
  if (action == "add") rs->addNew();

  for (const ColumnSource& c : kColumns) {
    std::string text = tidiedField(*this, c.field, c.tidy);
    if (c.keep > 0) text = leftChars(text, c.keep);
    rs->field(c.column).setValue(Variant(std::move(text)));
  }
  rs->field("time").setValue(Variant::date(nowDate()));
  rs->update();
  rs->close();
  return Variant(action + "_ok");
}

}  // namespace orvo
