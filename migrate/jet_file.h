// Reading a Jet (.mdb) file through libmdb: its user tables, their columns and indexes, and
// their rows as values SQLite stores without loss (see jetValue below).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace orvo {

// The column types of Jet, by the code a table definition stores.
enum class JetColumnType : int {
  kBool = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLong = 0x04,
  kCurrency = 0x05,
  kSingle = 0x06,
  kDouble = 0x07,
  kDateTime = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
  kGuid = 0x0F,
  kDecimal = 0x10,
};

struct JetColumnInfo {
  std::string name;              // UTF-8, as the file spells it
  int type = 0;                  // a JetColumnType code; other codes are read as text
  int precision = 0, scale = 0;  // Decimal only
};

struct JetIndexInfo {
  std::string name;
  std::vector<size_t> columns;  // positions in the table's columns, in key order
  bool primary = false;
  bool unique = false;
  std::vector<bool> descending{};  // per key column: sorted in descending order
};

struct JetTableInfo {
  std::string name;
  std::vector<JetColumnInfo> columns;
  std::vector<JetIndexInfo> indexes;  // primary key and plain indexes, no foreign keys
  uint64_t rowCount = 0;              // as the table definition counts them
};

// A value as it goes into SQLite: Null, a whole number (Yes/No as -1/0), a double, text in
// UTF-8 (dates in the date text form, Currency and Decimal as their exact decimal text), or
// the bytes of a binary value.
struct JetBlob {
  std::string bytes;
  bool operator==(const JetBlob&) const = default;
};
using JetValue = std::variant<std::monostate, int64_t, double, std::string, JetBlob>;

// The declared SQLite type of a Jet column (TEXT, INTEGER, REAL, NUMERIC(p,s), DATETIME, BLOB).
std::string sqliteTypeOf(const JetColumnInfo& column);

// One open Jet file, read only (libmdb never writes it). Not thread safe: one thread uses it,
// and opening one sets MDB_JET3_CHARSET and MDBICONV in the process environment (libmdb reads
// them there), so no other thread may read the environment meanwhile.
class JetFile {
 public:
  // Opens `path`. Text of a Jet 3 file is read in `jet3Charset` (an iconv name); Jet 4 text
  // is Unicode. Throws std::runtime_error naming the file when it is not a Jet file libmdb
  // can read, or one cut short (not a whole number of pages).
  JetFile(const std::string& path, const std::string& jet3Charset);
  ~JetFile();
  JetFile(const JetFile&) = delete;
  JetFile& operator=(const JetFile&) = delete;

  // "Jet 3", "Jet 4", "ACE ..." as the file's header says.
  std::string version() const;
  // The names of the user tables (no system tables, no linked tables, no queries).
  std::vector<std::string> tableNames() const;
  // The definition of the user table `name`; throws std::runtime_error when there is none.
  JetTableInfo table(const std::string& name) const;

  // Reads every row of table `name`, calling `row` with one value per column. `row` may
  // throw to stop; errors of the file throw std::runtime_error, also when fewer rows can be
  // read than the table's definition counts (a damaged file), after `row` saw those read.
  template <typename RowFn>
  void readRows(const std::string& name, RowFn&& row) const {
    readRowsInto(
        name,
        [](void* fn, const std::vector<JetValue>& values) { (*static_cast<RowFn*>(fn))(values); },
        &row);
  }

 private:
  using RowCallback = void (*)(void*, const std::vector<JetValue>&);
  void readRowsInto(const std::string& name, RowCallback callback, void* context) const;

  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::string path_;
};

}  // namespace orvo
