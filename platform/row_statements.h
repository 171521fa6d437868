// The statements that write a recordset's row back and read it again, with a "?" parameter
// for every value, shared by the engines. `quote` writes a table or column name as the
// engine reads it; values never go into the text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

using NameQuoter = std::function<std::string(std::string_view)>;

// A table or column name as standard SQL quotes it: in double quotes, a double quote inside
// doubled. SQLite and the servers in ANSI mode read it so.
std::string doubleQuotedName(std::string_view name);

// INSERT INTO t (a,b) VALUES (?,?); a row without values takes `emptyRow` after the table.
std::string insertStatement(const NameQuoter& quote, std::string_view table,
                            const std::vector<std::string>& columns,
                            std::string_view emptyRow = " DEFAULT VALUES");
// UPDATE t SET a=?,b=? WHERE key=?
std::string updateStatement(const NameQuoter& quote, std::string_view table,
                            const std::vector<std::string>& columns, std::string_view keyColumn);
// SELECT * FROM t WHERE key=?
std::string selectRowStatement(const NameQuoter& quote, std::string_view table,
                               std::string_view keyColumn);

}  // namespace orvo
