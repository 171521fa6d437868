// The charts of an old store (a Jet orvo.mdb) carried into a new one (SQLite, the built-in
// schema): the rows of 图表 mapped by column name, their ids kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "migrate/jet_file.h"

namespace orvo {

inline constexpr const char* kChartTable = "图表";

struct StoreImport {
  uint64_t charts = 0;
  std::vector<std::string> unknownColumns;  // columns of the old 图表 the schema lacks
  std::vector<std::string> otherTables;     // tables of the old store besides 图表
};

// Copies every row of 图表 of `old` into 图表 of the SQLite file `storePath`, in one
// transaction: each old column goes to the schema's column of the same name (without regard
// to ASCII case), the others are named in the result. Throws std::runtime_error when the old
// store has no 图表 or a row cannot be written (two rows with one id, for instance).
StoreImport importChartRows(const JetFile& old, const std::string& storePath);

}  // namespace orvo
