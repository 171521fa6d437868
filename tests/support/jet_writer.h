// A small writer of Jet 3 and Jet 4 (.mdb) files for test fixtures: user tables with every column
// type, their rows (long values on LVAL pages, rows spread over as many data pages as they need),
// primary keys and indexes, and the catalog that names them. It writes what a reader needs
// and nothing an editor would: no index pages (the index definitions only), no properties,
// no free-space maps. The files are checked against an independent reader (mdb-export).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/text.h"

namespace orvo::testing {

enum class JetType : uint8_t {
  kBool = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLong = 0x04,
  kMoney = 0x05,
  kSingle = 0x06,
  kDouble = 0x07,
  kDate = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
  kDecimal = 0x10,
};

struct JetColumn {
  std::string name;  // UTF-8
  JetType type;
  int precision = 18;  // decimal only
  int scale = 0;       // decimal only
};

// One value: Null; a whole number (Yes/No as 0 or not 0, Byte/Integer/Long, Currency in
// ten-thousandths, Decimal unscaled); a double (Single, Double, Date as a day count since
// 1899-12-30); text in UTF-8 (Text, Memo) or bytes (Binary, OLE).
using JetValue = std::variant<std::monostate, int64_t, double, std::string>;

struct JetIndex {
  std::string name;
  std::vector<int> columns;  // positions in the table's columns
  bool primary = false;
  bool unique = false;
  std::vector<int> descending{};  // the positions in `columns` sorted in descending order
};

struct JetTable {
  std::string name;
  std::vector<JetColumn> columns;
  std::vector<JetIndex> indexes;
  std::vector<std::vector<JetValue>> rows;
};

namespace jet_detail {

// What differs between the two formats: the page size, the header of a data page (type, 1,
// free space, table definition page, in Jet 4 a time stamp, then the row count), the width
// of the counts and offsets in a row, and text (UCS-2 in Jet 4, the code page, GBK here, in
// Jet 3).
struct Format {
  bool jet3;
  size_t page;
  size_t dataHeader;
};
inline constexpr Format kJet4Format{false, 4096, 14};
inline constexpr Format kJet3Format{true, 2048, 10};
inline constexpr size_t kInlineLimit = 64;  // long values up to this many bytes stay in the row

using Bytes = std::string;

inline void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
inline void add8(Bytes& b, uint32_t v) { b.push_back(char(v & 0xFF)); }
inline void add16(Bytes& b, uint32_t v) {
  add8(b, v);
  add8(b, v >> 8);
}
inline void add32(Bytes& b, uint32_t v) {
  add16(b, v & 0xFFFF);
  add16(b, v >> 16);
}
inline void add64(Bytes& b, uint64_t v) {
  add32(b, uint32_t(v));
  add32(b, uint32_t(v >> 32));
}

// UTF-8 to UCS-2 little endian (the characters of the Basic Multilingual Plane).
inline Bytes ucs2(const std::string& utf8) {
  Bytes out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) cp = c & (extra == 2 ? 0x0F : 0x1F);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    add16(out, cp);
  }
  return out;
}

inline Bytes textBytes(const Format& f, const std::string& utf8) {
  return f.jet3 ? utf8ToGbk(utf8) : ucs2(utf8);
}

inline bool isFixed(JetType t) {
  return t != JetType::kText && t != JetType::kMemo && t != JetType::kOle && t != JetType::kBinary;
}

inline int fixedSize(JetType t) {
  switch (t) {
    case JetType::kBool:
      return 0;
    case JetType::kByte:
      return 1;
    case JetType::kInteger:
      return 2;
    case JetType::kLong:
    case JetType::kSingle:
      return 4;
    case JetType::kMoney:
    case JetType::kDouble:
    case JetType::kDate:
      return 8;
    case JetType::kDecimal:
      return 17;
    default:
      return 0;
  }
}

// The declared length of a column in bytes.
inline int columnLength(const Format& f, JetType t) {
  if (t == JetType::kText) return f.jet3 ? 255 : 510;
  if (t == JetType::kBinary) return 255;
  if (t == JetType::kMemo || t == JetType::kOle) return 0;
  return fixedSize(t);
}

// The RC4 stream that the header of the definition page is stored under.
inline void rc4(Bytes& data, size_t from, size_t length, const unsigned char key[4]) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % 4]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (size_t n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    data[from + n] = char(static_cast<unsigned char>(data[from + n]) ^ s[(s[i] + s[j]) & 0xFF]);
  }
}

class FileBuilder {
 public:
  // Pages 0 to 2: the definition, the usage maps, the catalog's definition.
  explicit FileBuilder(const Format& f) : f_(f), file_(3 * f.page, '\0') {}

  const Format& format() const { return f_; }
  uint32_t newPage() {
    file_.append(f_.page, '\0');
    return uint32_t(file_.size() / f_.page - 1);
  }
  Bytes& bytes() { return file_; }
  char* page(uint32_t n) { return file_.data() + n * f_.page; }

  // A long value's 12-byte field: inline when short, else on a chain of LVAL pages.
  Bytes longValue(const Bytes& data) {
    Bytes field;
    if (data.size() <= kInlineLimit) {
      add32(field, uint32_t(data.size()) | 0x80000000u);
      add32(field, 0);
      add32(field, 0);
      return field + data;
    }
    const size_t kPage = f_.page;
    const size_t chunk = kPage - f_.dataHeader - 2 - 4;
    std::vector<uint32_t> pages;
    for (size_t at = 0; at < data.size(); at += chunk) pages.push_back(newPage());
    for (size_t k = 0; k < pages.size(); ++k) {
      Bytes record;
      add32(record, k + 1 < pages.size() ? (pages[k + 1] << 8) : 0);
      record += data.substr(k * chunk, chunk);
      Bytes pg(kPage, '\0');
      pg[0] = 0x01;
      pg[1] = 0x01;
      std::memcpy(pg.data() + 4, "LVAL", 4);
      put16(pg, f_.dataHeader - 2, 1);
      size_t start = kPage - record.size();
      put16(pg, f_.dataHeader, uint32_t(start));
      put16(pg, 2, uint32_t(start - f_.dataHeader - 2));
      std::memcpy(pg.data() + start, record.data(), record.size());
      std::memcpy(page(pages[k]), pg.data(), kPage);
    }
    add32(field, uint32_t(data.size()));
    add32(field, pages[0] << 8);
    add32(field, 0);
    return field;
  }

 private:
  Format f_;
  Bytes file_;
};

inline Bytes fixedBytes(const JetColumn& c, const JetValue& v) {
  Bytes b;
  const bool null = std::holds_alternative<std::monostate>(v);
  const int64_t i = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
  const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : 0;
  switch (c.type) {
    case JetType::kByte:
      add8(b, uint32_t(i));
      break;
    case JetType::kInteger:
      add16(b, uint32_t(i));
      break;
    case JetType::kLong:
      add32(b, uint32_t(i));
      break;
    case JetType::kMoney:
      add64(b, uint64_t(i));
      break;
    case JetType::kSingle: {
      float f = float(d);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      add32(b, u);
      break;
    }
    case JetType::kDouble:
    case JetType::kDate: {
      uint64_t u;
      std::memcpy(&u, &d, 8);
      add64(b, u);
      break;
    }
    case JetType::kDecimal: {
      // A sign byte, then the magnitude as four 32-bit words, the most significant first.
      add8(b, i < 0 ? 0x80 : 0x00);
      uint64_t m = i < 0 ? uint64_t(0) - uint64_t(i) : uint64_t(i);
      add32(b, 0);
      add32(b, 0);
      add32(b, uint32_t(m >> 32));
      add32(b, uint32_t(m));
      break;
    }
    default:
      break;
  }
  if (null) b.assign(b.size(), '\0');
  return b;
}

// One row in the Jet 4 layout: column count, fixed part, variable part, end of data, the
// offsets of the variable columns (last first), their count and the null mask.
inline Bytes rowBytes(FileBuilder& file, const std::vector<JetColumn>& cols,
                      const std::vector<JetValue>& values) {
  const Format& f = file.format();
  auto addCount = [&](Bytes& b, uint32_t v) { f.jet3 ? add8(b, v) : add16(b, v); };
  Bytes row;
  addCount(row, uint32_t(cols.size()));
  Bytes mask((cols.size() + 7) / 8, '\0');
  std::vector<uint32_t> varStarts;
  size_t varCount = 0;
  for (size_t k = 0; k < cols.size(); ++k) {
    const JetValue& v = values[k];
    const bool null = std::holds_alternative<std::monostate>(v);
    bool bit = !null;
    if (cols[k].type == JetType::kBool) bit = !null && std::get<int64_t>(v) != 0;
    if (bit) mask[k / 8] = char(mask[k / 8] | (1 << (k % 8)));
    if (isFixed(cols[k].type))
      row += fixedBytes(cols[k], v);
    else
      ++varCount;
  }
  for (size_t k = 0; k < cols.size(); ++k) {
    if (isFixed(cols[k].type)) continue;
    varStarts.push_back(uint32_t(row.size()));
    const JetValue& v = values[k];
    if (std::holds_alternative<std::monostate>(v)) continue;
    const std::string& s = std::get<std::string>(v);
    switch (cols[k].type) {
      case JetType::kText:
        row += textBytes(f, s);
        break;
      case JetType::kMemo:
        row += file.longValue(textBytes(f, s));
        break;
      case JetType::kOle:
        row += file.longValue(s);
        break;
      default:
        row += s;
        break;
    }
  }
  if (varCount > 0) {
    addCount(row, uint32_t(row.size()));
    for (size_t k = varStarts.size(); k-- > 0;) addCount(row, varStarts[k]);
    addCount(row, uint32_t(varCount));
  }
  // Longer Jet 3 rows need a jump table, which this writer does not write.
  if (f.jet3 && row.size() + mask.size() >= 256) throw std::runtime_error("Jet 3 row too long");
  return row + mask;
}

// Writes the rows onto data pages of the table whose definition is on `tdef`; returns the
// pages used.
inline std::vector<uint32_t> writeRows(FileBuilder& file, uint32_t tdef,
                                       const std::vector<JetColumn>& cols,
                                       const std::vector<std::vector<JetValue>>& rows) {
  const size_t kPage = file.format().page, kDataHeader = file.format().dataHeader;
  std::vector<uint32_t> pages;
  Bytes pg;
  size_t top = 0, count = 0;
  auto flush = [&] {
    if (count == 0) return;
    put16(pg, kDataHeader - 2, uint32_t(count));
    put16(pg, 2, uint32_t(top - (kDataHeader + 2 * count)));
    uint32_t n = file.newPage();
    std::memcpy(file.page(n), pg.data(), kPage);
    pages.push_back(n);
    count = 0;
  };
  auto start = [&] {
    pg.assign(kPage, '\0');
    pg[0] = 0x01;
    pg[1] = 0x01;
    put32(pg, 4, tdef);
    top = kPage;
  };
  start();
  for (const auto& values : rows) {
    Bytes row = rowBytes(file, cols, values);
    if (row.size() + kDataHeader + 2 * (count + 1) > top) {
      flush();
      start();
    }
    top -= row.size();
    std::memcpy(pg.data() + top, row.data(), row.size());
    put16(pg, kDataHeader + 2 * count, uint32_t(top));
    ++count;
  }
  flush();
  return pages;
}

// The usage maps of all tables: rows of page 1, each a map of type 0 over the whole file.
class UsageMaps {
 public:
  // Adds a map holding `pages`; returns its data pointer (page 1, row number).
  uint32_t add(const std::vector<uint32_t>& pages, size_t pageCount) {
    Bytes map(1 + 4 + (pageCount + 7) / 8, '\0');
    for (uint32_t p : pages) map[5 + p / 8] = char(map[5 + p / 8] | (1 << (p % 8)));
    maps_.push_back(map);
    return (1u << 8) | uint32_t(maps_.size() - 1);
  }
  void write(FileBuilder& file) const {
    const size_t kPage = file.format().page, kDataHeader = file.format().dataHeader;
    Bytes pg(kPage, '\0');
    pg[0] = 0x01;
    pg[1] = 0x01;
    put16(pg, kDataHeader - 2, uint32_t(maps_.size()));
    size_t top = kPage;
    for (size_t k = 0; k < maps_.size(); ++k) {
      top -= maps_[k].size();
      if (top < kDataHeader + 2 * maps_.size()) throw std::runtime_error("too many usage maps");
      std::memcpy(pg.data() + top, maps_[k].data(), maps_[k].size());
      put16(pg, kDataHeader + 2 * k, uint32_t(top));
    }
    put16(pg, 2, uint32_t(top - kDataHeader - 2 * maps_.size()));
    std::memcpy(file.page(1), pg.data(), kPage);
  }

 private:
  std::vector<Bytes> maps_;
};

// The structure tag Jet 4 repeats in the blocks of a table definition.
inline constexpr uint32_t kTableDefinitionTag = 1625;

// A name in a table definition: Jet 3 a byte of length and code page text, Jet 4 two bytes
// of length and UCS-2.
inline void addDefinitionName(const Format& f, Bytes& d, const std::string& name) {
  Bytes n = textBytes(f, name);
  f.jet3 ? add8(d, uint32_t(n.size())) : add16(d, uint32_t(n.size()));
  d += n;
}

// The head of a table definition up to its column blocks: counts, usage maps and one row
// count pair per index.
inline void addDefinitionHead(const Format& f, Bytes& d, const JetTable& t, uint32_t rowCount,
                              uint32_t usedMap, uint32_t freeMap, bool system) {
  const bool jet4 = !f.jet3;
  size_t varCount = 0;
  for (const auto& c : t.columns) varCount += isFixed(c.type) ? 0 : 1;
  d[0] = 0x02;
  d[1] = 0x01;
  if (f.jet3) std::memcpy(d.data() + 2, "VC", 2);
  add32(d, 0);  // length, set below
  if (jet4) add32(d, kTableDefinitionTag);
  add32(d, rowCount);
  add32(d, 0);  // next autonumber
  if (jet4) {
    add32(d, 0);  // autonumber flag and three zero bytes
    add32(d, 0);  // complex autonumber
    add64(d, 0);  // residue
  }
  add8(d, system ? 0x53 : 0x4E);
  add16(d, uint32_t(t.columns.size()));
  add16(d, uint32_t(varCount));
  add16(d, uint32_t(t.columns.size()));
  add32(d, uint32_t(t.indexes.size()));
  add32(d, uint32_t(t.indexes.size()));
  add32(d, usedMap);
  add32(d, freeMap);
  for (size_t k = 0; k < t.indexes.size(); ++k) {
    add32(d, rowCount);
    add32(d, rowCount);
    if (jet4) add32(d, 0);
  }
}

// One block per column: type, number, place among the fixed or variable columns, sort order
// or code page (or precision and scale), flags, offset and length.
inline void addColumnBlocks(const Format& f, Bytes& d, const std::vector<JetColumn>& columns) {
  const bool jet4 = !f.jet3;
  int fixedOffset = 0, varIndex = 0;
  for (size_t k = 0; k < columns.size(); ++k) {
    const JetColumn& c = columns[k];
    const bool fixed = isFixed(c.type);
    const bool text = c.type == JetType::kText || c.type == JetType::kMemo;
    add8(d, uint32_t(c.type));
    if (jet4) add32(d, kTableDefinitionTag);
    add16(d, uint32_t(k));
    add16(d, fixed ? 0 : uint32_t(varIndex));
    add16(d, uint32_t(k));
    if (f.jet3) {
      add16(d, 0);
      add16(d, text ? 0x409 : 0);  // sort order
    }
    if (c.type == JetType::kDecimal) {
      add8(d, uint32_t(c.precision));
      add8(d, uint32_t(c.scale));
    } else if (f.jet3) {
      add16(d, text ? 936 : 0);  // code page
    } else {
      add16(d, text ? 0x409 : 0);  // sort order
    }
    if (jet4) add16(d, 0);
    add8(d, fixed ? 0x03 : 0x02);
    if (jet4) {
      add8(d, 0);
      add32(d, 0);
    }
    add16(d, fixed ? uint32_t(fixedOffset) : 0);
    add16(d, uint32_t(columnLength(f, c.type)));
    if (fixed)
      fixedOffset += fixedSize(c.type);
    else
      ++varIndex;
  }
}

// The real index blocks (columns and their order, flags; no index pages are written), then
// the logical index blocks that point at them.
inline void addIndexBlocks(const Format& f, Bytes& d, const std::vector<JetIndex>& indexes) {
  const bool jet4 = !f.jet3;
  for (const JetIndex& ix : indexes) {
    if (jet4) add32(d, 1923);
    for (size_t k = 0; k < 10; ++k) {
      add16(d, k < ix.columns.size() ? uint32_t(ix.columns[k]) : 0xFFFF);
      const bool down =
          std::find(ix.descending.begin(), ix.descending.end(), int(k)) != ix.descending.end();
      add8(d, k < ix.columns.size() && !down ? 1 : 0);
    }
    add32(d, 0);  // usage map of the index
    add32(d, 0);  // first index page: none is written
    if (jet4) add32(d, 0);
    add8(d, 0x80 | ((ix.primary || ix.unique) ? 0x01 : 0x00));
    if (jet4) {
      add8(d, 0);
      add32(d, 0);
    }
  }
  for (size_t k = 0; k < indexes.size(); ++k) {
    if (jet4) add32(d, kTableDefinitionTag);
    add32(d, uint32_t(k));
    add32(d, uint32_t(k));
    add8(d, 0);
    add32(d, 0xFFFFFFFFu);
    add32(d, 0);
    add8(d, 0);
    add8(d, 0);
    add8(d, indexes[k].primary ? 0x01 : 0x00);
    if (jet4) add32(d, 0);
  }
}

// The definition page of a table (one page; the fixtures stay small enough for that). Jet 4
// repeats a structure tag in its blocks and has wider column and index blocks.
inline Bytes tableDefinition(const Format& f, const JetTable& t, uint32_t rowCount,
                             uint32_t usedMap, uint32_t freeMap, bool system) {
  Bytes d(8, '\0');
  addDefinitionHead(f, d, t, rowCount, usedMap, freeMap, system);
  addColumnBlocks(f, d, t.columns);
  for (const auto& c : t.columns) addDefinitionName(f, d, c.name);
  addIndexBlocks(f, d, t.indexes);
  for (const JetIndex& ix : t.indexes) addDefinitionName(f, d, ix.name);
  add16(d, 0xFFFF);
  if (d.size() > f.page) throw std::runtime_error("table definition longer than a page");
  put32(d, 8, uint32_t(d.size() - 8));
  if (!f.jet3) put16(d, 2, uint32_t(f.page - d.size() - 8));
  d.resize(f.page, '\0');
  return d;
}

// The catalog table MSysObjects: the columns a reader looks up by name.
inline JetTable catalogTable() {
  return {"MSysObjects",
          {{"Id", JetType::kLong},
           {"ParentId", JetType::kLong},
           {"Name", JetType::kText},
           {"Owner", JetType::kBinary},
           {"Type", JetType::kInteger},
           {"Flags", JetType::kLong},
           {"DateCreate", JetType::kDate},
           {"DateUpdate", JetType::kDate},
           {"Connect", JetType::kMemo},
           {"Database", JetType::kMemo},
           {"ForeignName", JetType::kText},
           {"LvProp", JetType::kOle},
           {"LvExtra", JetType::kOle}},
          {},
          {}};
}

// The definition page: engine name, format code (0 Jet 3, 1 Jet 4), the header under RC4.
inline void writeFileHeader(const Format& f, Bytes& b) {
  b[0] = 0x00;
  b[1] = 0x01;
  std::memcpy(b.data() + 4, "Standard Jet DB", 15);
  b[0x14] = f.jet3 ? 0x00 : 0x01;
  put16(b, 0x3C, 936);  // code page
  if (f.jet3)
    put16(b, 0x3A, 0x409);  // sort order
  else
    put32(b, 0x6E, 0x409);
  const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
  rc4(b, 0x18, f.jet3 ? 126 : 128, key);
}

// The catalog's row of a table whose definition is on page `tdef`, made on day `created`.
inline std::vector<JetValue> catalogRow(uint32_t tdef, const std::string& name, int64_t flags,
                                        double created) {
  return {int64_t(tdef),
          int64_t(0x0F000001),
          name,
          {},
          int64_t(1),
          flags,
          created,
          created,
          {},
          {},
          {},
          {},
          {}};
}

// The bytes of a Jet file of format `f` holding `tables`.
inline std::string jetFile(const Format& f, const std::vector<JetTable>& tables) {
  FileBuilder file(f);
  Bytes& b = file.bytes();
  writeFileHeader(f, b);

  struct Placed {
    uint32_t tdef;
    std::vector<uint32_t> pages;
  };
  std::vector<Placed> placed;
  JetTable catalog = catalogTable();
  int64_t order = 0;
  for (const JetTable& t : tables) {
    for (const auto& row : t.rows) {
      if (row.size() != t.columns.size()) throw std::runtime_error("row of wrong width");
    }
    uint32_t tdef = file.newPage();
    placed.push_back({tdef, writeRows(file, tdef, t.columns, t.rows)});
    catalog.rows.push_back(catalogRow(tdef, t.name, 0, 45000.0 + double(order)));
    ++order;
  }
  catalog.rows.push_back(catalogRow(2, "MSysObjects", 0x80000002, 45000.0));
  std::vector<uint32_t> catalogPages = writeRows(file, 2, catalog.columns, catalog.rows);
  const size_t pageCount = b.size() / f.page + 1;
  UsageMaps maps;
  const uint32_t emptyMap = maps.add({}, pageCount);
  const uint32_t catalogMap = maps.add(catalogPages, pageCount);
  Bytes def =
      tableDefinition(f, catalog, uint32_t(catalog.rows.size()), catalogMap, emptyMap, true);
  std::memcpy(file.page(2), def.data(), f.page);
  for (size_t k = 0; k < tables.size(); ++k) {
    uint32_t used = maps.add(placed[k].pages, pageCount);
    def = tableDefinition(f, tables[k], uint32_t(tables[k].rows.size()), used, emptyMap, false);
    std::memcpy(file.page(placed[k].tdef), def.data(), f.page);
  }
  maps.write(file);
  return b;
}

}  // namespace jet_detail

inline std::string jet4File(const std::vector<JetTable>& tables) {
  return jet_detail::jetFile(jet_detail::kJet4Format, tables);
}
// Jet 3 text is written in GBK; rows must stay under 256 bytes (long values go to LVAL pages).
inline std::string jet3File(const std::vector<JetTable>& tables) {
  return jet_detail::jetFile(jet_detail::kJet3Format, tables);
}
inline void writeJet4File(const std::string& path, const std::vector<JetTable>& tables) {
  std::ofstream(path, std::ios::binary) << jet4File(tables);
}
inline void writeJet3File(const std::string& path, const std::vector<JetTable>& tables) {
  std::ofstream(path, std::ios::binary) << jet3File(tables);
}

}  // namespace orvo::testing
