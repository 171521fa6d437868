// JetFile over libmdb: the catalog and table definitions come from libmdb's structures; fixed
// values are decoded from the row bytes libmdb points at (so that doubles, dates and currency
// keep every bit), text, memo, decimal and binary values from libmdb's own conversions.
#include "migrate/jet_file.h"

#include <glib.h>
#include <mdbtools.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/date.h"
#include "platform/sqlite/file_header.h"

namespace orvo {

namespace {

// The largest text a memo may have: libmdb writes a bound value into a buffer of this size.
constexpr size_t kBindSize = 4u << 20;

int64_t littleEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
  if (bytes < 8 && (v >> (8 * bytes - 1)) != 0) v |= ~uint64_t(0) << (8 * bytes);
  return static_cast<int64_t>(v);
}

// Currency: a count of ten-thousandths, written as its exact decimal text ("-1234.5678",
// "12", "0.05"): no binary fraction ever holds it.
std::string currencyText(int64_t units) {
  const bool negative = units < 0;
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return negative ? "-" + text : text;
}

// A Single as the double nearest to its shortest decimal text, so that 0.1f reads as 0.1.
double singleValue(const unsigned char* p) {
  float f;
  std::memcpy(&f, p, 4);
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, f).ptr;
  double d = 0;
  std::from_chars(text, end, d);
  return d;
}

double doubleValue(const unsigned char* p) {
  double d;
  std::memcpy(&d, p, 8);
  return d;
}

bool isUserTable(MdbCatalogEntry* entry) {
  return entry->object_type == MDB_TABLE && mdb_is_user_table(entry);
}

}  // namespace

struct JetFile::Handle {
  MdbHandle* mdb = nullptr;
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }
};

std::string sqliteTypeOf(const JetColumnInfo& column) {
  switch (static_cast<JetColumnType>(column.type)) {
    case JetColumnType::kBool:
    case JetColumnType::kByte:
    case JetColumnType::kInteger:
    case JetColumnType::kLong:
      return "INTEGER";
    case JetColumnType::kSingle:
    case JetColumnType::kDouble:
      return "REAL";
    case JetColumnType::kCurrency:
      return "NUMERIC(19,4)";
    case JetColumnType::kDecimal:
      return "NUMERIC(" + std::to_string(column.precision) + "," + std::to_string(column.scale) +
             ")";
    case JetColumnType::kDateTime:
      return "DATETIME";
    case JetColumnType::kBinary:
    case JetColumnType::kOle:
      return "BLOB";
    default:
      return "TEXT";
  }
}

// A file cut short is read by libmdb as far as it goes, without an error: the size of a whole
// file is a whole number of pages (2 KB in Jet 3, 4 KB later).
bool isWholePages(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto size = static_cast<uint64_t>(in.tellg());
  char version = 0;
  in.seekg(0x14);
  in.get(version);
  const uint64_t page = version == 0 ? 2048 : 4096;
  return in && size > 0 && size % page == 0;
}

JetFile::JetFile(const std::string& path, const std::string& jet3Charset)
    : handle_(std::make_unique<Handle>()), path_(path) {
  if (std::ifstream probe(path, std::ios::binary); !probe) {
    throw std::runtime_error(path + " cannot be read (" + std::strerror(errno) + ")");
  }
  if (!isJetDatabase(path)) throw std::runtime_error(path + " is not a Jet (.mdb) file");
  if (!isWholePages(path)) {
    throw std::runtime_error(path + " is damaged: it ends inside a page (cut short?)");
  }
  // libmdb reads the code page of Jet 3 text from the environment when it opens a file, and
  // gives every text in UTF-8.
  ::setenv("MDB_JET3_CHARSET", jet3Charset.c_str(), 1);
  ::setenv("MDBICONV", "UTF-8", 1);
  handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!handle_->mdb) throw std::runtime_error(path + " could not be read as a Jet file");
  mdb_set_bind_size(handle_->mdb, kBindSize);
  mdb_set_boolean_fmt_numbers(handle_->mdb);
  if (!mdb_read_catalog(handle_->mdb, MDB_TABLE)) {
    throw std::runtime_error(path + ": the catalog of the Jet file could not be read");
  }
}

JetFile::~JetFile() = default;

std::string JetFile::version() const {
  switch (handle_->mdb->f->jet_version) {
    case MDB_VER_JET3:
      return "Jet 3";
    case MDB_VER_JET4:
      return "Jet 4";
    default:
      return "ACE " + std::to_string(handle_->mdb->f->jet_version);
  }
}

std::vector<std::string> JetFile::tableNames() const {
  std::vector<std::string> names;
  MdbHandle* mdb = handle_->mdb;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (isUserTable(entry)) names.emplace_back(entry->object_name);
  }
  return names;
}

namespace {

struct TableDef {
  MdbTableDef* def = nullptr;
  ~TableDef() {
    if (def) mdb_free_tabledef(def);
  }
};

MdbTableDef* openTable(MdbHandle* mdb, const std::string& path, const std::string& name) {
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (!isUserTable(entry) || name != entry->object_name) continue;
    MdbTableDef* def = mdb_read_table(entry);
    if (!def) break;
    mdb_read_columns(def);
    mdb_read_indices(def);
    return def;
  }
  throw std::runtime_error(path + ": no table " + name + " could be read");
}

MdbColumn* columnAt(MdbTableDef* def, unsigned k) {
  return static_cast<MdbColumn*>(g_ptr_array_index(def->columns, k));
}

}  // namespace

JetTableInfo JetFile::table(const std::string& name) const {
  TableDef t{openTable(handle_->mdb, path_, name)};
  JetTableInfo info{name, {}, {}, t.def->num_rows};
  for (unsigned k = 0; k < t.def->num_cols; ++k) {
    MdbColumn* col = columnAt(t.def, k);
    // libmdb keeps the scale of a decimal in col_prec and its precision in col_scale (the
    // names are crossed; its own exports read them that way).
    info.columns.push_back({col->name, col->col_type, col->col_scale, col->col_prec});
  }
  for (unsigned k = 0; t.def->indices && k < t.def->indices->len; ++k) {
    auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t.def->indices, k));
    if (idx->index_type == 2 || idx->num_keys == 0) continue;  // a foreign key's index
    JetIndexInfo index{idx->name, {}, idx->index_type == 1, (idx->flags & MDB_IDX_UNIQUE) != 0};
    for (unsigned c = 0; c < idx->num_keys; ++c) {
      index.columns.push_back(static_cast<size_t>(idx->key_col_num[c] - 1));
      index.descending.push_back(idx->key_col_order[c] == MDB_DESC);
    }
    info.indexes.push_back(std::move(index));
  }
  return info;
}

namespace {

// What a column is bound to: libmdb's text of the value (text, memo, decimal, GUID) or the
// long value's field (OLE, for mdb_ole_read_full). Fixed and binary values are not bound:
// they are read from the row where libmdb found them.
struct Binding {
  // Not zeroed: only the bytes libmdb writes are ever touched, so a wide table does not make
  // the process hold kBindSize bytes per column.
  std::unique_ptr<char[]> text;
  int length = 0;
};

bool boundAsText(int type) {
  return !(type == MDB_BYTE || type == MDB_INT || type == MDB_LONGINT || type == MDB_MONEY ||
           type == MDB_FLOAT || type == MDB_DOUBLE || type == MDB_DATETIME);
}

JetValue fixedValue(const unsigned char* p, int type) {
  switch (type) {
    case MDB_BYTE:
      return int64_t(p[0]);
    case MDB_INT:
      return littleEndian(p, 2);
    case MDB_LONGINT:
      return littleEndian(p, 4);
    case MDB_MONEY:
      return currencyText(littleEndian(p, 8));
    case MDB_FLOAT:
      return singleValue(p);
    case MDB_DOUBLE:
      return doubleValue(p);
    default:
      return dateText(doubleValue(p));
  }
}

JetValue valueOf(MdbHandle* mdb, MdbColumn* col, Binding& b) {
  const int type = col->col_type;
  // A Yes/No is never Null in Jet: its value is its bit of the row's null mask, which libmdb
  // gives as the text "1" or "0".
  if (type == MDB_BOOL) return int64_t(b.text[0] == '1' ? -1 : 0);
  if (col->cur_value_len == 0) return std::monostate{};
  if (!boundAsText(type)) return fixedValue(mdb->pg_buf + col->cur_value_start, type);
  if (type == MDB_OLE) {
    size_t size = 0;
    void* data = mdb_ole_read_full(mdb, col, &size);
    JetBlob blob{data ? std::string(static_cast<char*>(data), size) : std::string()};
    free(data);
    return blob;
  }
  if (type == MDB_BINARY) {
    return JetBlob{std::string(reinterpret_cast<const char*>(mdb->pg_buf) + col->cur_value_start,
                               col->cur_value_len)};
  }
  if (type == MDB_MEMO) {
    // The memo's byte count is in its field; beyond the bound buffer the text would be cut.
    const auto* field = mdb->pg_buf + col->cur_value_start;
    const size_t bytes = size_t(littleEndian(field, 4)) & 0x3FFFFFFFu;
    if (bytes / 2 * 3 + 1 >= kBindSize) {
      throw std::runtime_error("a memo of column " + std::string(col->name) + " is longer than " +
                               std::to_string(kBindSize / 3) + " characters");
    }
  }
  return std::string(b.text.get(), ::strnlen(b.text.get(), kBindSize));
}

}  // namespace

void JetFile::readRowsInto(const std::string& name, RowCallback callback, void* context) const {
  MdbHandle* mdb = handle_->mdb;
  TableDef t{openTable(mdb, path_, name)};
  std::vector<Binding> bindings(t.def->num_cols);
  for (unsigned k = 0; k < t.def->num_cols; ++k) {
    MdbColumn* col = columnAt(t.def, k);
    if (!boundAsText(col->col_type) || col->col_type == MDB_BINARY) continue;
    bindings[k].text.reset(new char[kBindSize]);
    bindings[k].text[0] = '\0';
    mdb_bind_column(t.def, int(k + 1), bindings[k].text.get(), &bindings[k].length);
  }
  mdb_rewind_table(t.def);
  std::vector<JetValue> values(t.def->num_cols);
  uint64_t rows = 0;
  while (mdb_fetch_row(t.def)) {
    for (unsigned k = 0; k < t.def->num_cols; ++k) {
      values[k] = valueOf(mdb, columnAt(t.def, k), bindings[k]);
    }
    callback(context, values);
    ++rows;
  }
  // libmdb ends a table quietly at a page it cannot read; the definition's row count tells.
  if (rows != t.def->num_rows) {
    throw std::runtime_error(path_ + " is damaged: " + std::to_string(rows) + " rows of table " +
                             name + " could be read, its definition counts " +
                             std::to_string(t.def->num_rows));
  }
}

}  // namespace orvo
