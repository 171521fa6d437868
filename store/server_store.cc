// The store on a database server: its schema, and copying rows into it.
#include "store/server_store.h"

#include <stdexcept>

#include "assets/assets.h"
#include "platform/convert.h"

namespace orvo {

namespace {

constexpr std::string_view kChartTable = "图表";

// A statement's text without the comment lines before it; "" when it holds nothing else.
std::string withoutLeadingComments(std::string_view text) {
  while (!text.empty()) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return "";
    text.remove_prefix(start);
    if (!text.starts_with("--")) break;
    const size_t end = text.find('\n');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return std::string(text);
}

size_t countOf(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

std::string_view schemaOf(StoreServer server) {
  return server == StoreServer::kPostgres ? assets::kPostgresSchemaSql : assets::kMariadbSchemaSql;
}

// The first cell of a statement's only row, as a number.
double scalar(EngineSession& session, std::string_view sql) {
  ResultData rows = session.execute(sql);
  if (rows.columns.empty() || rows.cells.empty())
    throw std::runtime_error("no row from " + std::string(sql));
  return CDbl(rows.cells[0]);
}

// Inserts the rows with their ids and moves the id sequence past them.
void insertRows(EngineSession& to, const ResultData& rows, StoreServer server) {
  std::vector<std::string> columns;
  for (const ColumnInfo& column : rows.columns) columns.push_back(column.name);
  const size_t width = columns.size();
  const size_t count = width == 0 ? 0 : rows.cells.size() / width;
  for (size_t row = 0; row < count; ++row) {
    std::vector<Variant> values(
        rows.cells.begin() + static_cast<std::ptrdiff_t>(row * width),
        rows.cells.begin() + static_cast<std::ptrdiff_t>((row + 1) * width));
    to.insertRow(kChartTable, columns, values, "id");
  }
  if (server == StoreServer::kPostgres) {
    // An identity hands out ids from its own sequence, which explicit ids do not move;
    // InnoDB's AUTO_INCREMENT moves past them by itself.
    to.execute(
        "SELECT setval(pg_get_serial_sequence('图表', 'id'), "
        "(SELECT COALESCE(MAX(id), 0) + 1 FROM 图表), false)");
  }
}

}  // namespace

bool isServerStore(std::string_view connectionString) {
  // Asked on every chart page, mostly of the one string: the last answer of the thread is kept.
  thread_local std::string lastString;
  thread_local bool lastAnswer = false;
  if (connectionString == lastString && !lastString.empty()) return lastAnswer;
  auto pairs = parseConnectionString(connectionString);
  lastAnswer = !pairs.contains("provider") && (pairs.contains("driver") || pairs.contains("dsn"));
  lastString = std::string(connectionString);
  return lastAnswer;
}

StoreServer storeServerOf(EngineSession& session) {
  ResultData rows = session.execute("SELECT version()");
  const std::string version = rows.cells.empty() ? std::string() : CStr(rows.cells[0]);
  if (version.find("PostgreSQL") != std::string::npos) return StoreServer::kPostgres;
  if (version.find("MariaDB") != std::string::npos) return StoreServer::kMariadb;
  throw std::runtime_error("the store server is neither PostgreSQL nor MariaDB (it says '" +
                           version + "')");
}

std::vector<std::string> schemaStatements(std::string_view schema) {
  std::vector<std::string> statements;
  std::string current;
  size_t lineStart = 0;
  while (lineStart < schema.size()) {
    size_t lineEnd = schema.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = schema.size();
    std::string_view line = schema.substr(lineStart, lineEnd - lineStart);
    current.append(line).push_back('\n');
    lineStart = lineEnd + 1;
    const bool endsStatement = line.ends_with(";") && countOf(current, "$$") % 2 == 0;
    if (!endsStatement) continue;
    if (std::string statement = withoutLeadingComments(current); !statement.empty()) {
      statements.push_back(std::move(statement));
    }
    current.clear();
  }
  if (std::string rest = withoutLeadingComments(current); !rest.empty()) statements.push_back(rest);
  return statements;
}

bool chartTableExists(EngineSession& session, StoreServer server) {
  const std::string schema = server == StoreServer::kPostgres ? "current_schema()" : "DATABASE()";
  return scalar(session, "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = " +
                             schema + " AND table_name = '" + std::string(kChartTable) + "'") > 0;
}

bool prepareServerStore(EngineSession& session) {
  const StoreServer server = storeServerOf(session);
  const bool create = !chartTableExists(session, server);
  std::vector<std::string> statements = schemaStatements(schemaOf(server));
  for (size_t i = create ? 0 : 1; i < statements.size(); ++i) session.execute(statements[i]);
  return create;
}

size_t chartRowCount(EngineSession& session) {
  return static_cast<size_t>(scalar(session, "SELECT COUNT(*) FROM 图表"));
}

size_t copyChartRows(EngineSession& from, EngineSession& to) {
  ResultData rows = from.execute("SELECT * FROM 图表 ORDER BY id");
  const StoreServer server = storeServerOf(to);
  // One transaction: a copy that fails leaves the target as it was.
  to.execute("START TRANSACTION");
  try {
    insertRows(to, rows, server);
  } catch (...) {
    try {
      to.execute("ROLLBACK");
    } catch (const std::exception&) {
      // The session's end rolls back what is left.
    }
    throw;
  }
  to.execute("COMMIT");
  const size_t width = rows.columns.size();
  return width == 0 ? 0 : rows.cells.size() / width;
}

}  // namespace orvo
