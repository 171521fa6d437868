// make_jet_table FILE ROWS: writes a Jet 4 file with one table "销售" of ROWS rows and six
// columns (Long, Text, Currency, Double, Date/Time, Yes/No), the input of convert_mdb.sh.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/jet_writer.h"

int main(int argc, char** argv) {
  using namespace orvo::testing;
  if (argc != 3) {
    std::cerr << "usage: make_jet_table FILE ROWS\n";
    return 2;
  }
  const long rows = std::strtol(argv[2], nullptr, 10);
  JetTable table{"销售",
                 {{"编号", JetType::kLong},
                  {"城市", JetType::kText},
                  {"金额", JetType::kMoney},
                  {"数量", JetType::kDouble},
                  {"日期", JetType::kDate},
                  {"已付", JetType::kBool}},
                 {{"PrimaryKey", {0}, true, true}},
                 {}};
  table.rows.reserve(size_t(rows));
  for (long n = 0; n < rows; ++n) {
    table.rows.push_back({int64_t(n), "城市" + std::to_string(n % 500), int64_t(n * 123 % 9999999),
                          double(n % 1000) / 8, 46000.0 + double(n % 3650) + 0.5, int64_t(n % 2)});
  }
  writeJet4File(argv[1], {table});
  return 0;
}
