// convertJetFile: the tables are read through JetFile and written with prepared statements
// into a file beside the target, which is synced and then linked to its name.
#include "migrate/jet_conversion.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "migrate/jet_file.h"
#include "platform/row_statements.h"
#include "platform/sqlite/jet_mark.h"
#include "platform/sqlite/transient_bytes.h"

namespace orvo {

namespace {

// Rows between two progress calls: a table of 12000 rows reports at 5000, 10000 and, from the
// closing call, 12000.
constexpr uint64_t kProgressStep = 5000;

// Owns one SQLite connection and turns its errors into std::runtime_error. The file must already
// exist, as the open flags do not include SQLITE_OPEN_CREATE.
class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and must be closed
      // here, because the destructor does not run when the constructor throws. The text is copied
      // before the close that would invalidate it.
      std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error(path + ": " + reason);
    }
  }
  ~Database() { sqlite3_close_v2(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements separated by semicolons, stopping at the first that fails. An
  // empty text is accepted, which copyTable relies on for a table without secondary indexes.
  void run(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string reason = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw std::runtime_error(reason + " (in: " + sql.substr(0, 200) + ")");
    }
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared INSERT, reused for each row of a table. It keeps a reference to the Database, which
// must outlive it.
class Insert {
 public:
  // The table must already exist, since preparing resolves its name. Three columns give "VALUES
  // (?,?,?)", so values bind by position in the order of table.columns.
  Insert(Database& db, const JetTableInfo& table) : db_(db) {
    std::string sql = "INSERT INTO " + doubleQuotedName(table.name) + " VALUES (";
    for (size_t k = 0; k < table.columns.size(); ++k) sql += k ? ",?" : "?";
    sql += ")";
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db.get()));
    }
  }
  ~Insert() { sqlite3_finalize(stmt_); }
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  // SQLite numbers parameters from 1, hence k + 1. Bindings survive a reset, so a row must supply
  // a value for each column or the previous row's would be written again.
  void row(const std::vector<JetValue>& values) {
    for (size_t k = 0; k < values.size(); ++k) bind(int(k + 1), values[k]);
    int rc = sqlite3_step(stmt_);
    // Reset comes before the check so that the statement is ready for the next row even after a
    // failure: SQLite refuses to bind to a statement that was stepped and not reset.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_.get()));
  }

 private:
  // The alternative held by the value, not the column's type, picks the call. Currency arrives as
  // text such as "0.05", and the NUMERIC affinity of its column then decides how SQLite stores it.
  void bind(int at, const JetValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(stmt_, at, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      sqlite3_bind_double(stmt_, at, *d);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      sqlite3_bind_text(stmt_, at, s->data(), int(s->size()), kSqliteCopiesBytes);
    } else if (const auto* b = std::get_if<JetBlob>(&value)) {
      sqlite3_bind_blob(stmt_, at, b->bytes.data(), int(b->bytes.size()), kSqliteCopiesBytes);
    } else {
      sqlite3_bind_null(stmt_, at);
    }
  }

  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The index holds zero-based positions in table.columns; at() throws on one out of range. For
// columns a, b, c, positions {2, 0} with descending {true, false} list c DESC, then a. A missing
// descending flag means ascending.
std::string columnList(const JetTableInfo& table, const JetIndexInfo& index) {
  std::string out;
  for (size_t k = 0; k < index.columns.size(); ++k) {
    out += (k ? ", " : "") + doubleQuotedName(table.columns.at(index.columns[k]).name);
    if (k < index.descending.size() && index.descending[k]) out += " DESC";
  }
  return out;
}

std::string createTable(const JetTableInfo& table) {
  std::string sql = "CREATE TABLE " + doubleQuotedName(table.name) + " (";
  for (size_t k = 0; k < table.columns.size(); ++k) {
    sql += (k ? ", " : "") + doubleQuotedName(table.columns[k].name) + " " +
           sqliteTypeOf(table.columns[k]);
  }
  // The key is a table constraint because it may span several columns. When it is a single column
  // of type INTEGER, SQLite makes that column the rowid.
  for (const JetIndexInfo& index : table.indexes) {
    if (index.primary) sql += ", PRIMARY KEY (" + columnList(table, index) + ")";
  }
  return sql + ")";
}

// The indexes other than the primary key; SQLite's index names are one name space for the
// whole file, so each is named after its table and its Jet name.
std::string createIndexes(const JetTableInfo& table) {
  std::string sql;
  for (const JetIndexInfo& index : table.indexes) {
    if (index.primary) continue;
    sql += std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
           doubleQuotedName(table.name + "_" + index.name) + " ON " + doubleQuotedName(table.name) +
           " (" + columnList(table, index) + ");\n";
  }
  return sql;
}

// Names must match the catalog exactly, including case, and are converted in the order given in
// the options. An unknown name throws before any output file is created.
std::vector<std::string> tablesToConvert(const JetFile& file, const ConversionOptions& options) {
  std::vector<std::string> all = file.tableNames();
  // An empty catalog is what libmdb gives for a catalog it cannot read, too.
  if (all.empty())
    throw std::runtime_error("the file holds no user table (or its catalog is damaged)");
  if (options.tables.empty()) return all;
  for (const std::string& name : options.tables) {
    if (std::find(all.begin(), all.end(), name) == all.end()) {
      throw std::runtime_error("the file has no table " + name);
    }
  }
  return options.tables;
}

// The indexes come after the rows, so SQLite builds each in one go instead of updating it at every
// insert. A duplicate in a unique index therefore shows up only at the end, while one in the
// primary key fails at its row.
uint64_t copyTable(const JetFile& file, Database& db, const JetTableInfo& table,
                   const ConversionProgress& progress) {
  db.run(createTable(table));
  Insert insert(db, table);
  uint64_t rows = 0;
  file.readRows(table.name, [&](const std::vector<JetValue>& values) {
    insert.row(values);
    if (++rows % kProgressStep == 0 && progress) progress(table.name, rows, table.rowCount);
  });
  // Also called for an empty table. When the count is a multiple of the step, the last figure is
  // reported twice: 10000 rows give 5000, 10000, 10000.
  if (progress) progress(table.name, rows, table.rowCount);
  db.run(createIndexes(table));
  return rows;
}

// The file the conversion is written to: created empty beside the target and removed at the
// end, when the target is either a second link to it or was never made.
class PartFile {
 public:
  // mkstemp requires the six X at the end and replaces them in path_ itself. Staying in the
  // target's folder matters because a hard link cannot cross file systems.
  explicit PartFile(const std::string& target) : path_(target + ".part-XXXXXX") {
    int fd = ::mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("cannot create a file beside " + target);
    ::close(fd);
  }
  ~PartFile() { ::unlink(path_.c_str()); }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  const std::string& path() const { return path_; }
  // Syncs the file and links it to `target`, which must not exist.
  void linkTo(const std::string& target) {
    // With synchronous = OFF SQLite never syncs the file itself, so this fsync is what puts the
    // data on disk before the target name appears.
    int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("cannot sync " + path_);
    }
    ::close(fd);
    // Unlike rename, link fails when the target exists, so a file that appeared during the
    // conversion is not overwritten.
    if (::link(path_.c_str(), target.c_str()) != 0) {
      throw std::runtime_error(target + (errno == EEXIST ? " already exists" : " cannot be made"));
    }
  }

 private:
  std::string path_;
};

}  // namespace

uint64_t ConversionSummary::rows() const {
  uint64_t sum = 0;
  for (const ConvertedTable& t : tables) sum += t.rows;
  return sum;
}

// The source and the table names are checked first, so bad input fails before a part file exists.
// A later exception closes the database and then removes the part file, as the destructors run in
// reverse order.
ConversionSummary convertJetFile(const std::string& jetPath, const std::string& outPath,
                                 const ConversionOptions& options,
                                 const ConversionProgress& progress) {
  JetFile file(jetPath, options.jet3Charset);
  std::vector<std::string> names = tablesToConvert(file, options);
  // An early check that spares a long conversion; the link at the end still decides.
  if (::access(outPath.c_str(), F_OK) == 0) throw std::runtime_error(outPath + " already exists");
  ConversionSummary summary{file.version(), {}};
  PartFile part(outPath);
  {
    Database db(part.path());
    // The file is new and private until it is linked: no journal is needed to undo it.
    db.run("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA application_id = " +
           std::to_string(kConvertedFromJetApplicationId) + "; BEGIN");
    for (const std::string& name : names) {
      JetTableInfo table = file.table(name);
      summary.tables.push_back({name, copyTable(file, db, table, progress)});
    }
    db.run("COMMIT");
  }
  part.linkTo(outPath);
  return summary;
}

}  // namespace orvo
