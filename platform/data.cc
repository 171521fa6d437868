// The data-access layer: connection strings and the choice of engine, connections, and
// client-side recordsets that hold every row of their result once, row after row, with
// paging, field lookup and the write-back of AddNew/Update.
#include "platform/data.h"

#include <algorithm>
#include <utility>

#include "platform/convert.h"
#include "platform/error.h"
#include "platform/odbc/odbc_engine.h"
#include "platform/sqlite/file_header.h"
#include "platform/sqlite/sqlite_engine.h"
#include "platform/text.h"

namespace orvo {
namespace {

// ADO's error for an argument outside its range (a page number, a page size).
constexpr int32_t kArgumentOutOfRange = 3001;
constexpr std::string_view kArgumentOutOfRangeText =
    "参数类型不正确，或不在可以接受的范围之内，或与其他参数冲突。";

// The blanks around the parts of a connection string and the words of a statement.
bool isBlankOrLineBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlankOrLineBreak(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlankOrLineBreak(s.back())) s.remove_suffix(1);
  return s;
}

// Reads a value quoted with `quote` from text[i] (the opening quote); a doubled quote stands
// for one. Leaves i after the closing quote.
std::string readQuoted(std::string_view text, size_t& i, char quote) {
  std::string value;
  for (++i; i < text.size(); ++i) {
    if (text[i] != quote) {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == quote) {
      value += quote;
      ++i;
    } else {
      ++i;
      break;
    }
  }
  return value;
}

// Reads an unquoted value up to the next ";". A value that starts with "{" runs to its "}"
// (an ODBC driver name such as {SQLite3 ODBC Driver} keeps its braces and may hold a ";");
// a "{" elsewhere is an ordinary character.
std::string_view readPlain(std::string_view text, size_t& i) {
  while (i < text.size() && isBlankOrLineBreak(text[i])) ++i;
  size_t start = i;
  if (i < text.size() && text[i] == '{') {
    size_t close = text.find('}', i);
    i = close == std::string_view::npos ? text.size() : close + 1;
  }
  while (i < text.size() && text[i] != ';') ++i;
  return trim(text.substr(start, i - start));
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isNameChar(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Reads the table name at sql[i]: [bracketed], "quoted", `quoted` or a bare name.
std::string readTableName(std::string_view sql, size_t& i, bool blankBefore) {
  if (i >= sql.size()) return "";
  char c = sql[i];
  if (c == '[') {
    size_t end = sql.find(']', i + 1);
    if (end == std::string_view::npos) return "";
    std::string name(sql.substr(i + 1, end - i - 1));
    i = end + 1;
    return name;
  }
  if (c == '"' || c == '`') {
    size_t start = i;
    std::string name = readQuoted(sql, i, c);
    if (sql[i - 1] != c || i - start < 2) return "";  // no closing quote
    return name;
  }
  if (!blankBefore) return "";
  size_t start = i;
  while (i < sql.size() && isNameChar(sql[i])) ++i;
  return std::string(sql.substr(start, i - start));
}

// The table of a statement that starts with "Select * From <table>" (without regard to case,
// blanks around the words) followed by its end, a blank or ";"; "" for any other statement.
std::string updatableTable(std::string_view sql) {
  size_t i = 0;
  auto skipBlanks = [&] {
    size_t start = i;
    while (i < sql.size() && isBlankOrLineBreak(sql[i])) ++i;
    return i > start;
  };
  auto word = [&](std::string_view w) {
    if (sql.size() - i < w.size() || !equalsNoCase(sql.substr(i, w.size()), w)) return false;
    i += w.size();
    return true;
  };
  skipBlanks();
  if (!word("select")) return "";
  skipBlanks();
  if (!word("*")) return "";
  skipBlanks();
  if (!word("from")) return "";
  bool blank = skipBlanks();
  std::string table = readTableName(sql, i, blank);
  if (table.empty()) return "";
  if (i < sql.size() && !isBlankOrLineBreak(sql[i]) && sql[i] != ';') return "";
  return table;
}

// The first column of that name (without regard to case), or -1.
int32_t columnIndex(const std::vector<ColumnInfo>& columns, std::string_view name) {
  if (name.empty()) return -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (equalsNoCase(columns[i].name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

bool anyChanged(const std::vector<bool>& changed) {
  return std::find(changed.begin(), changed.end(), true) != changed.end();
}

// Replaces the held row starting at `row` by the engine's copy of it (its converted values,
// an assigned key) when the engine returned one of the same shape.
void replaceRow(Variant* row, size_t width, ResultData&& fresh) {
  if (fresh.columns.size() != width || fresh.cells.size() < width) return;
  std::move(fresh.cells.begin(), fresh.cells.begin() + static_cast<ptrdiff_t>(width), row);
}

// What a connection string opens: a SQLite file, or an ODBC data source with the string the
// driver manager gets (written anew, with the user and password of Connection::open added as
// UID and PWD when it names none) and whether its connections are pooled ("Pooling=No").
struct EngineChoice {
  bool odbc = false;
  std::string target;  // the SQLite file, or the driver's connection string
  bool pooled = false;
};

EngineChoice chooseEngine(std::string_view connectionString, std::string_view user,
                          std::string_view password) {
  auto pairs = parseConnectionString(connectionString);
  if (auto provider = pairs.find("provider"); provider != pairs.end()) {
    std::string name = lowerAscii(provider->second);
    if (name == "microsoft.jet.oledb.4.0" || name == "sqlite") {
      auto file = pairs.find("data source");
      return {false, file == pairs.end() ? std::string() : file->second, false};
    }
    raise(errc::kProviderNotFound);
  }
  if (pairs.contains("driver") || pairs.contains("dsn")) {
    return {true, withCredentials(pairs, user, password), poolingWanted(pairs)};
  }
  raise(errc::kProviderNotFound);
}

// The choice for the connection string this thread opened last: a page worker opens the same
// data source page after page, and reading and rewriting a server's connection string costs
// several times what SQLite's open of a kept handle does. Only a choice that succeeded is
// remembered, so every bad string raises its error each time.
const EngineChoice& rememberedChoice(std::string_view connectionString, std::string_view user,
                                     std::string_view password) {
  struct Remembered {
    std::string connectionString, user, password;
    EngineChoice choice;
    bool valid = false;
  };
  thread_local Remembered last;
  if (last.valid && last.connectionString == connectionString && last.user == user &&
      last.password == password) {
    return last.choice;
  }
  last.valid = false;
  last.choice = chooseEngine(connectionString, user, password);
  last.connectionString.assign(connectionString);
  last.user.assign(user);
  last.password.assign(password);
  last.valid = true;
  return last.choice;
}

// The engine the connection string names; the user and password go to engines that take them.
std::unique_ptr<EngineSession> openEngineAs(std::string_view connectionString,
                                            std::string_view user, std::string_view password,
                                            DataAccess access) {
  // A copy: opening must not depend on the remembered choice staying as it is.
  const EngineChoice choice = rememberedChoice(connectionString, user, password);
  if (choice.odbc) return openOdbcSession(choice.target, choice.pooled, access);
  return openSqliteSession(choice.target, access);
}

}  // namespace

std::map<std::string, std::string> parseConnectionString(std::string_view text) {
  std::map<std::string, std::string> pairs;
  size_t i = 0;
  while (i < text.size()) {
    size_t keyEnd = text.find_first_of("=;", i);
    if (keyEnd == std::string_view::npos) keyEnd = text.size();
    std::string key = lowerAscii(trim(text.substr(i, keyEnd - i)));
    i = keyEnd;
    std::string value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && isBlankOrLineBreak(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        value = readQuoted(text, i, text[i]);
        while (i < text.size() && text[i] != ';') ++i;  // blanks after the closing quote
      } else {
        value = std::string(readPlain(text, i));
      }
    }
    if (!key.empty()) pairs.emplace(std::move(key), std::move(value));  // the first one holds
    if (i < text.size()) ++i;                                           // the ";"
  }
  return pairs;
}

std::unique_ptr<EngineSession> openEngine(std::string_view connectionString, DataAccess access) {
  return openEngineAs(connectionString, "", "", access);
}

// ---- Connection ----

void Connection::open(std::string_view user, std::string_view password, int32_t /*options*/) {
  // Opening an open connection replaces its session.
  session_.reset();
  session_ = openEngineAs(connectionString_, user, password, access_);
}

void Connection::close() { session_.reset(); }

void openWithClientCursor(Connection& connection, std::string connectionString, DataAccess access) {
  connection.setConnectionString(std::move(connectionString));
  connection.setCursorLocation(kUseClient);
  connection.setAccess(access);
  connection.open("", "", -1);
}

EngineSession& Connection::session() {
  if (!session_) raise(errc::kConnectionClosed);
  return *session_;
}

// ---- Field ----

const std::string& Field::name() const {
  rs_->requireOpen();
  if (column_ < 0 || column_ >= rs_->fieldCount()) raise(errc::kItemNotFound);
  return rs_->data_.columns[column_].name;
}

int32_t Field::type() const {
  rs_->requireOpen();
  if (column_ < 0 || column_ >= rs_->fieldCount()) raise(errc::kItemNotFound);
  return rs_->data_.columns[column_].type;
}

const Variant& Field::value() const {
  rs_->requireOpen();
  if (column_ < 0 || column_ >= rs_->fieldCount()) raise(errc::kItemNotFound);
  rs_->requireCurrentRow();
  return rs_->cell(rs_->position_, column_);
}

void Field::setValue(Variant v) {
  rs_->requireOpen();
  if (column_ < 0 || column_ >= rs_->fieldCount()) raise(errc::kItemNotFound);
  rs_->requireUpdatable();
  rs_->requireCurrentRow();
  if (v.isArray()) raise(errc::kTypeMismatch);
  if (v.isObject()) {  // an object stands for its default value
    if (!v.object()) raise(errc::kObjectNotSet);
    v = v.object()->value();
  }
  // The key names the row an UPDATE writes to, so the key of a stored row stays as read.
  if (!rs_->adding_ && equalsNoCase(rs_->data_.columns[column_].name,
                                    rs_->connection_->session().primaryKey(rs_->table_))) {
    raise(errc::kNotUpdatable);
  }
  rs_->cell(rs_->position_, column_) = std::move(v);
  rs_->changed_[column_] = true;
}

// ---- Recordset ----

void Recordset::open(std::string_view sql, const std::shared_ptr<Connection>& connection,
                     int32_t /*cursorType*/, int32_t lockType, int32_t /*options*/) {
  close();
  if (!connection || !connection->isOpen()) raise(errc::kConnectionClosed);
  openRows(connection->session().execute(sql), connection, lockType);
  if (open_ && lockType == kLockOptimistic) table_ = updatableTable(sql);
}

void Recordset::openRows(ResultData rows, std::shared_ptr<Connection> connection,
                         int32_t lockType) {
  close();
  if (!rows.returnsRows) return;  // a delete or the like: the result stays closed
  data_ = std::move(rows);
  connection_ = std::move(connection);
  lockType_ = lockType;
  changed_.assign(data_.columns.size(), false);
  position_ = 0;
  open_ = true;
}

void Recordset::open(std::string_view sql, const Variant& connection, int32_t cursorType,
                     int32_t lockType, int32_t options) {
  auto conn = std::dynamic_pointer_cast<Connection>(connection.object());
  if (!conn) {
    close();
    raise(errc::kConnectionClosed);
  }
  open(sql, conn, cursorType, lockType, options);
}

// Closing drops the rows and any change not written with update(). Closing a closed
// recordset does nothing.
void Recordset::close() {
  open_ = false;
  connection_.reset();
  data_ = ResultData();
  position_ = 0;
  lockType_ = kLockReadOnly;
  table_.clear();
  adding_ = false;
  changed_.clear();
}

bool Recordset::eof() const {
  requireOpen();
  return position_ >= rowCount();
}

// Rows are only ever left at the end, so the start is passed only in an empty result.
bool Recordset::bof() const {
  requireOpen();
  return rowCount() == 0;
}

int32_t Recordset::recordCount() const {
  requireOpen();
  return rowCount();
}

void Recordset::setPageSize(int32_t size) {
  if (size < 1) raise(kArgumentOutOfRange, std::string(kArgumentOutOfRangeText));
  pageSize_ = size;
}

int32_t Recordset::pageCount() const {
  requireOpen();
  return static_cast<int32_t>((static_cast<int64_t>(rowCount()) + pageSize_ - 1) / pageSize_);
}

void Recordset::setAbsolutePage(int32_t page) {
  requireOpen();
  if (page < 1 || page > pageCount()) {
    raise(kArgumentOutOfRange, std::string(kArgumentOutOfRangeText));
  }
  if (adding_ || anyChanged(changed_)) update();  // moving away writes the row, as ADO does
  position_ = static_cast<int32_t>(static_cast<int64_t>(page - 1) * pageSize_);
}

int32_t Recordset::absolutePage() const {
  if (bof()) return -2;
  if (eof()) return -3;
  return position_ / pageSize_ + 1;
}

int32_t Recordset::fieldCount() const {
  requireOpen();
  return static_cast<int32_t>(data_.columns.size());
}

Field Recordset::field(int32_t index) {
  if (index < 0 || index >= fieldCount()) raise(errc::kItemNotFound);
  return Field(*this, index);
}

Field Recordset::field(std::string_view name) {
  int32_t count = fieldCount();
  for (int32_t i = 0; i < count; ++i) {
    if (equalsNoCase(data_.columns[i].name, name)) return Field(*this, i);
  }
  raise(errc::kItemNotFound);
}

void Recordset::moveFirst() {
  requireOpen();
  if (adding_ || anyChanged(changed_)) update();  // moving away writes the row, as ADO does
  position_ = 0;
}

void Recordset::moveNext() {
  if (eof()) raise(errc::kNoCurrentRecord);
  if (adding_ || anyChanged(changed_)) update();  // moving away writes the row, as ADO does
  ++position_;
}

void Recordset::addNew() {
  requireOpen();
  requireUpdatable();
  if (adding_ || anyChanged(changed_)) update();  // moving away writes the row, as ADO does
  data_.cells.resize(data_.cells.size() + data_.columns.size(), Variant::null());
  position_ = rowCount() - 1;
  adding_ = true;
}

void Recordset::update() {
  requireOpen();
  requireUpdatable();
  if (!adding_ && !anyChanged(changed_)) return;
  requireCurrentRow();
  EngineSession& session = connection_->session();
  std::string key = session.primaryKey(table_);
  int32_t keyIndex = columnIndex(data_.columns, key);
  // A stored row is found again by its key; without one it cannot be written back.
  if (!adding_ && keyIndex < 0) raise(errc::kNotUpdatable);

  std::vector<std::string> names;
  std::vector<Variant> values;
  for (size_t i = 0; i < changed_.size(); ++i) {
    if (!changed_[i]) continue;
    names.push_back(data_.columns[i].name);
    values.push_back(cell(position_, static_cast<int32_t>(i)));
  }
  Variant keyValue;
  if (adding_) {
    keyValue = session.insertRow(table_, names, values, key);
  } else {
    keyValue = cell(position_, keyIndex);
    session.updateRow(table_, names, values, key, keyValue);
  }
  adding_ = false;
  changed_.assign(changed_.size(), false);
  // A table without a key was written by an insert; its new row is found by its rowid.
  replaceRow(&cell(position_, 0), data_.columns.size(),
             session.selectRow(table_, key.empty() ? "rowid" : key, keyValue));
}

// ---- Recordset internals ----

void Recordset::requireOpen() const {
  if (!open_) raise(errc::kObjectClosed);
}

void Recordset::requireUpdatable() const {
  if (lockType_ != kLockOptimistic || table_.empty()) raise(errc::kNotUpdatable);
}

void Recordset::requireCurrentRow() const {
  if (position_ < 0 || position_ >= rowCount()) raise(errc::kNoCurrentRecord);
}

Variant& Recordset::cell(int32_t row, int32_t column) {
  return data_.cells[static_cast<size_t>(row) * data_.columns.size() + column];
}

int32_t Recordset::rowCount() const {
  if (data_.columns.empty()) return 0;
  return static_cast<int32_t>(data_.cells.size() / data_.columns.size());
}

bool fileChangesShowInItsVersion(const std::string& path) { return changesAreWrittenInPlace(path); }

}  // namespace orvo
