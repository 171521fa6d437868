// Row write-back statements.
#include "platform/row_statements.h"

#include "platform/text.h"

namespace orvo {

std::string doubleQuotedName(std::string_view name) {
  // The name a"b comes out as "a""b", so a quote inside it cannot end the name early.
  return "\"" + replaceAll(name, "\"", "\"\"") + "\"";
}

std::string insertStatement(const NameQuoter& quote, std::string_view table,
                            const std::vector<std::string>& columns, std::string_view emptyRow) {
  std::string sql = "INSERT INTO " + quote(table);
  if (columns.empty()) return sql + std::string(emptyRow);
  std::string names, marks;
  for (const std::string& column : columns) {
    names += (names.empty() ? "" : ",") + quote(column);
    // One mark per name, added in step, so values are bound in the order of `columns`.
    marks += marks.empty() ? "?" : ",?";
  }
  return sql + " (" + names + ") VALUES (" + marks + ")";
}

// Needs at least one column, since SET with nothing before WHERE is not valid SQL. The key is
// bound last: after two columns it is parameter 3.
std::string updateStatement(const NameQuoter& quote, std::string_view table,
                            const std::vector<std::string>& columns, std::string_view keyColumn) {
  std::string sql = "UPDATE " + quote(table) + " SET ";
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? "," : "") + quote(columns[i]) + "=?";
  }
  return sql + " WHERE " + quote(keyColumn) + "=?";
}

std::string selectRowStatement(const NameQuoter& quote, std::string_view table,
                               std::string_view keyColumn) {
  // A key bound as NULL finds no row, because = is not true for NULL.
  return "SELECT * FROM " + quote(table) + " WHERE " + quote(keyColumn) + "=?";
}

}  // namespace orvo
