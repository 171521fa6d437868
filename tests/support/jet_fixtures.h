// Jet 4 fixtures of the migration tests, written with jet_writer.h: a table with every column
// type, Chinese names and values, more rows than one data page holds, a memo longer than a
// page and Nulls; and a small second table.
#pragma once

#include <string>
#include <vector>

#include "tests/support/jet_writer.h"

namespace orvo::testing {

inline constexpr int kSalesRows = 400;  // about eight data pages

// A text of `count` repetitions of `piece`.
inline std::string repeated(const std::string& piece, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) out += piece;
  return out;
}

// 3000 Chinese characters: 6000 bytes of UCS-2, more than one LVAL page.
inline std::string longMemo() { return repeated("长", 2999) + "尾"; }

// "销售 数据": every type; row 0 holds the edge values, row 1 is Null wherever Jet allows,
// the others vary with their number n.
inline JetTable salesTable() {
  const JetValue null = std::monostate{};
  JetTable t{"销售 数据",
             {{"编号", JetType::kLong},
              {"名称 Ä", JetType::kText},
              {"启用", JetType::kBool},
              {"字节", JetType::kByte},
              {"整数", JetType::kInteger},
              {"金额", JetType::kMoney},
              {"单精度", JetType::kSingle},
              {"双精度", JetType::kDouble},
              {"日期", JetType::kDate},
              {"备注", JetType::kMemo},
              {"图片", JetType::kOle},
              {"小数", JetType::kDecimal, 18, 4},
              {"二进制", JetType::kBinary}},
             {{"PrimaryKey", {0}, true, true},
              {"名称索引", {1}, false, false},
              {"金额日期", {5, 8}, false, true, {1}}},
             {}};
  // 100-01-01 and 9999-12-31 23:59:59 as day counts since 1899-12-30.
  const double firstDay = -657434.0;
  const double lastMoment = 2958465.0 + 86399.0 / 86400.0;
  t.rows.push_back({int64_t(0), std::string("北京 Ü"), int64_t(1), int64_t(255), int64_t(-32768),
                    int64_t(12345678), 0.1, 1234.5678, firstDay, longMemo(),
                    std::string("\x00\x01\xFF", 3), int64_t(-12345678), std::string("ab\0c", 4)});
  t.rows.push_back(
      {int64_t(1), null, int64_t(0), null, null, null, null, null, null, null, null, null, null});
  t.rows.push_back({int64_t(2), std::string("上海"), int64_t(0), int64_t(0), int64_t(32767),
                    int64_t(-50), -2.5, -1e-300, lastMoment, std::string("短"), null, int64_t(5),
                    null});
  for (int n = 3; n < kSalesRows; ++n) {
    t.rows.push_back({int64_t(n), "城市" + std::to_string(n), int64_t(n % 2), int64_t(n % 256),
                      int64_t(n), int64_t(n * 10000), double(n) / 4, double(n) * 1.5,
                      46053.0 + n + 0.5, "备注 " + std::to_string(n), null, int64_t(n), null});
  }
  return t;
}

inline JetTable regionTable() {
  return {"地区",
          {{"代码", JetType::kText}, {"人口", JetType::kLong}},
          {{"PrimaryKey", {0}, true, true}},
          {{std::string("华东"), int64_t(100)}, {std::string("华北"), int64_t(200)}}};
}

inline constexpr int kJet3Rows = 300;  // about four of Jet 3's 2 KB data pages

// "销售表" for a Jet 3 file (text in GBK): the types Jet 3 has, a memo over several LVAL
// pages, Nulls.
inline JetTable jet3Table() {
  const JetValue null = std::monostate{};
  JetTable t{"销售表",
             {{"编号", JetType::kLong},
              {"名称", JetType::kText},
              {"启用", JetType::kBool},
              {"金额", JetType::kMoney},
              {"日期", JetType::kDate},
              {"双精度", JetType::kDouble},
              {"备注", JetType::kMemo}},
             {{"PrimaryKey", {0}, true, true}},
             {}};
  t.rows.push_back(
      {int64_t(0), std::string("北京"), int64_t(1), int64_t(12345678), 46053.0, 0.5, longMemo()});
  t.rows.push_back({int64_t(1), null, int64_t(0), null, null, null, null});
  for (int n = 2; n < kJet3Rows; ++n) {
    t.rows.push_back({int64_t(n), "城市" + std::to_string(n), int64_t(0), int64_t(n), 46053.25,
                      double(n), std::string("短")});
  }
  return t;
}

}  // namespace orvo::testing
