// Where a statement ends as PostgreSQL reads it, and MySQL's executable comments: a text
// whose second statement one reading hides is refused, a single statement is kept whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/statement_check.h"

namespace orvo {
namespace {

TEST(StatementCheck, ReadsTextsAsTheirDialectDoes) {
  constexpr std::string_view kRefused = "<refused>";
  struct Case {
    SqlDialect dialect;
    std::string sql;
    std::string_view first;  // the statement given on, or kRefused
  };
  const SqlDialect pg = SqlDialect::kPostgres, general = SqlDialect::kGeneral;
  const Case cases[] = {
      {pg, "select $$;$$; ", "select $$;$$"},
      {pg, "select $a$ $$; $a$ -- x", "select $a$ $$; $a$ -- x"},
      {pg, "select $$'$$; select 2; --'", kRefused},
      {pg, "select $a$ $$ ' $a$; select 2 --'", kRefused},
      // $1 is a parameter and price$ a name: neither opens a quote.
      {pg, "select $1, price$ from t; select 2 --$", kRefused},
      {pg, "select 1 /* /* */ ' */; select 2; -- '", kRefused},
      {pg, "select 1 /* a /* b */ ; */", "select 1 /* a /* b */ ; */"},
      // E'' takes backslash escapes; with standard_conforming_strings off every '' does.
      {pg, "select E'\\''; select 2; --'", kRefused},
      {pg, "select '\\'; select 2; --'", kRefused},
      {pg, "select \"a\\\"; b\"", kRefused},
      {pg, "select \"a;b\" from t;", "select \"a;b\" from t"},
      {pg, "select $$; select 2", "select $$; select 2"},  // open: the rest is quoted
      {general, "select 1 /*! ; select 2 */", kRefused},
      {general, "select 1 /*M! ; select 2 */", kRefused},
      {general, "select 1 /* ; select 2 */", "select 1 /* ; select 2 */"},
      {general, "select $$;$$", kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::optional<std::string_view> first = firstStatement(c.sql, c.dialect);
    EXPECT_EQ(c.first, first ? *first : kRefused);
  }
  EXPECT_TRUE(onlyBlanksAndComments(" /* a /* b */ c */ -- d\n;", pg));
  EXPECT_FALSE(onlyBlanksAndComments(" /* a /* b */ c */", general));
}

}  // namespace
}  // namespace orvo
