// Converting a Jet file into a new SQLite file: every user table (or the ones named) with its
// columns, primary key, indexes and rows, in one transaction, marked as converted from Jet
// (platform/sqlite/jet_mark.h). The column types follow sqliteTypeOf (migrate/jet_file.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvo {

struct ConversionOptions {
  std::string jet3Charset = "GBK";  // iconv name of the text of a Jet 3 file
  std::vector<std::string> tables;  // the tables to convert; empty: every user table
};

struct ConvertedTable {
  std::string name;
  uint64_t rows = 0;
};

struct ConversionSummary {
  std::string jetVersion;  // "Jet 4", ...
  std::vector<ConvertedTable> tables;
  uint64_t rows() const;
};

// Called after every few thousand rows of a table and once at its end: the table, the rows
// written so far and the rows the table holds.
using ConversionProgress =
    std::function<void(const std::string& table, uint64_t done, uint64_t total)>;

// Converts the Jet file `jetPath` into the new SQLite file `outPath`. The file is built
// beside `outPath` and linked into place when it is complete, so `outPath` is either absent
// or whole, and an existing file is never replaced (that is an error). Throws
// std::runtime_error with the reason (a table named in `options` that the file lacks, a file
// that is not Jet, a failed write); nothing is left behind then. The Jet file is only read.
ConversionSummary convertJetFile(const std::string& jetPath, const std::string& outPath,
                                 const ConversionOptions& options,
                                 const ConversionProgress& progress = {});

}  // namespace orvo
