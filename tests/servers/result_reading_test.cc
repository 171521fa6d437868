// Reading results on a pooled server connection: texts of every length (around the size the
// driver is given per cell, far beyond it, cut inside a UTF-8 character), NULLs, more rows
// than one fetch moves, and results of other columns, fewer columns or none one after the
// other on the same kept connection, each read exactly as the table holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/convert.h"
#include "platform/date.h"
#include "platform/odbc/odbc_engine.h"
#include "tests/servers/server_fixture.h"

namespace orvo {
namespace {

constexpr int kRows = 75;  // more than two blocks of rows
// Byte lengths of the labels, taken in turn: empty, short, around 128 (the buffer of a cell)
// and 4096 (one SQLGetData piece), and long.
const int kLengths[] = {0, 1, 126, 127, 128, 129, 130, 255, 300, 4095, 4097, 9000};

// Row i's label: NULL every seventh row; else kLengths in turn, in "é" (two bytes, so that a
// cut falls inside a character) on odd rows and one ASCII letter on even rows.
bool labelIsNull(int i) { return i % 7 == 0; }
int labelBytes(int i) { return kLengths[i % std::size(kLengths)]; }
std::string label(int i) {
  std::string out;
  const int bytes = labelBytes(i);
  if (i % 2 == 1) {
    for (int k = 0; k < (bytes + 1) / 2; ++k) out += "é";  // bytes rounded up to even
  } else {
    out.assign(static_cast<size_t>(bytes), static_cast<char>('a' + i % 26));
  }
  return out;
}

std::string labelSql(int i) {
  if (labelIsNull(i)) return "null";
  const int bytes = labelBytes(i);
  if (i % 2 == 1) return "repeat('é', " + std::to_string((bytes + 1) / 2) + ")";
  return "repeat('" + std::string(1, static_cast<char>('a' + i % 26)) + "', " +
         std::to_string(bytes) + ")";
}

// A value as its type and text, "null" for NULL, so that one comparison checks both.
std::string shown(const Variant& v) {
  if (v.isNull()) return "null";
  return std::to_string(static_cast<int>(v.type())) + ":" + CStr(v);
}

// Row i as the engine should read it: label, amount (i * 1.25, a Long when whole), a day
// after 2008-01-05 and a Boolean that is NULL every fifth row.
std::vector<std::string> expectedRow(int i) {
  const double amount = i * 1.25;
  Variant number = amount == static_cast<int>(amount) ? Variant(static_cast<int>(amount))
                                                      : Variant(amount);
  return {labelIsNull(i) ? "null" : shown(Variant(label(i))), shown(number),
          shown(Variant::date(makeDate(2008, 1, 5) + i)),
          i % 5 == 0 ? "null" : shown(Variant(i % 3 == 0))};
}

std::vector<std::string> shownCells(const ResultData& result) {
  std::vector<std::string> out;
  for (const Variant& v : result.cells) out.push_back(shown(v));
  return out;
}

class ServerResultReading : public testing::ServerTest {
 protected:
  void SetUp() override {
    testing::ServerTest::SetUp();
    if (IsSkipped()) return;
    std::string script =
        "drop table if exists cells; create table cells (id integer primary key, label text, "
        "amount numeric(10,2), day date, flag " +
        std::string(isPostgres() ? "boolean" : "bit(1)") + "); insert into cells values ";
    for (int i = 1; i <= kRows; ++i) {
      script += (i > 1 ? ", (" : "(") + std::to_string(i) + ", " + labelSql(i) + ", " +
                std::to_string(i) + " * 1.25, date '2008-01-05' + " +
                (isPostgres() ? std::to_string(i) : "interval " + std::to_string(i) + " day") +
                ", " + (i % 5 == 0 ? "null" : i % 3 == 0 ? "true" : "false") + ")";
    }
    ASSERT_NO_FATAL_FAILURE(serverSql(script + ";"));
  }
};

TEST_P(ServerResultReading, GivesEveryCellAsTheTableHoldsIt) {
  std::vector<std::string> expected;
  for (int i = 1; i <= kRows; ++i) {
    for (std::string& cell : expectedRow(i)) expected.push_back(std::move(cell));
  }
  const std::string all = "select label, amount, day, flag from cells order by id";
  std::vector<std::string> labelsOfThree;
  for (int i = 1; i <= 3; ++i) labelsOfThree.push_back(expectedRow(i)[0]);
  // psqlODBC also reads a result through a server cursor, here 5 rows at a time: fewer than
  // one fetch of the engine asks for.
  std::vector<std::string> sources = {server_->connectionString()};
  if (isPostgres()) sources.push_back(server_->connectionString() + ";UseDeclareFetch=1;Fetch=5");
  for (int pass = 0; pass < 2 * static_cast<int>(sources.size()); ++pass) {
    SCOPED_TRACE(pass);
    // Each statement on a session of its own: every one after the first runs on the same
    // pooled connection, its statement handle kept from the one before.
    auto run = [&](const std::string& sql) {
      return openOdbcSession(sources[static_cast<size_t>(pass / 2)], true)->execute(sql);
    };
    ResultData result = run(all);
    ASSERT_EQ(4u, result.columns.size());
    EXPECT_EQ(expected, shownCells(result));
    // Other columns, then fewer, then none, then the first ones again.
    EXPECT_EQ(std::vector<std::string>({shown(Variant(1)), shown(Variant(false)), shown(Variant(2)),
                                        shown(Variant(false)), shown(Variant(3)),
                                        shown(Variant(true))}),
              shownCells(run("select id, flag from cells where id <= 3 order by id")));
    EXPECT_EQ(labelsOfThree, shownCells(run("select label from cells where id <= 3 order by id")));
    EXPECT_FALSE(run("update cells set id = id where id = 0").returnsRows);
  }
}

ORVO_ON_EACH_SERVER(ServerResultReading);

}  // namespace
}  // namespace orvo
