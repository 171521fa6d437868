// makeColor: runs of the digits 4-9 and A-F, letters and figures equally likely, a fresh
// run on every call; once a chart id is given, the run of a row follows from the id and the row.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "component/graph.h"

namespace orvo {
namespace {

constexpr std::string_view kDigits = "456789ABCDEF";

TEST(MakeColor, GivesTheAskedNumberOfDigitsFromFourToF) {
  Graph graph("/x");
  for (int i = 0; i < 200; ++i) {
    std::string run = graph.makeColor(6).str();
    ASSERT_EQ(run.size(), 6u);
    EXPECT_EQ(run.find_first_not_of(kDigits), std::string::npos) << run;
  }
  EXPECT_EQ(graph.makeColor(0).str(), "");
  EXPECT_EQ(graph.makeColor(-3).str(), "");
  // Positions run from 1 up to the length, so a fractional length is cut down, not rounded.
  EXPECT_EQ(graph.makeColor(1.7).str().size(), 1u);
  EXPECT_EQ(graph.makeColor(3.5).str().size(), 3u);
  EXPECT_EQ(callByName(graph, "makecolor", {Variant("6")}).str().size(), 6u);
}

TEST(MakeColor, DrawsLettersAndFiguresAndEachDigitAboutEquallyOften) {
  Graph graph("/x");
  std::map<char, int> counts;
  const int calls = 2000;
  for (int i = 0; i < calls; ++i) {
    std::string run = graph.makeColor(6).str();
    for (char c : run) ++counts[c];
  }
  const int total = calls * 6;
  int letters = 0;
  for (char c : std::string_view("ABCDEF")) letters += counts[c];
  EXPECT_GE(letters, total * 45 / 100);
  EXPECT_LE(letters, total * 55 / 100);
  // Each of the twelve digits is expected total / 12 = 1000 times (deviation about 30).
  for (char c : kDigits) {
    EXPECT_GT(counts[c], 800) << c;
    EXPECT_LT(counts[c], 1200) << c;
  }
}

TEST(MakeColor, ConsecutiveCallsGiveDifferentRuns) {
  Graph graph("/x");
  int different = 0;
  std::string previous = graph.makeColor(6).str();
  for (int i = 0; i < 50; ++i) {
    std::string next = graph.makeColor(6).str();
    if (next != previous) ++different;
    previous = next;
  }
  EXPECT_GE(different, 45);
}

// The first run after reseedColour(n) on a Graph given the chart id `chartId`.
std::string seededRun(int32_t chartId, int32_t n) {
  Graph graph("/x");
  graph.seedColours(chartId);
  graph.reseedColour(n);
  return graph.makeColor(6).str();
}

TEST(MakeColor, AChartsRowGetsTheSameRunOnEveryGraphAndEveryRowItsOwn) {
  std::map<std::string, std::string> runs;  // run -> chart and row it came from
  for (int32_t chartId : {1, 2, -1, 32767}) {
    for (int32_t row = 8; row <= 30; ++row) {
      const std::string where = std::to_string(chartId) + "/" + std::to_string(row);
      const std::string run = seededRun(chartId, row);
      ASSERT_EQ(run.size(), 6u);
      EXPECT_EQ(run.find_first_not_of(kDigits), std::string::npos) << run;
      EXPECT_EQ(seededRun(chartId, row), run) << where;
      auto [at, fresh] = runs.emplace(run, where);
      EXPECT_TRUE(fresh) << where << " draws the run of " << at->second;
    }
  }
  // Row by row, whatever was drawn before: a chart with more series than another shares
  // the colours of the series both have.
  Graph graph("/x");
  graph.seedColours(2);
  graph.reseedColour(9);
  graph.makeColor(6);
  graph.makeColor(6);
  graph.reseedColour(8);
  EXPECT_EQ(graph.makeColor(6).str(), seededRun(2, 8));
}

TEST(MakeColor, WithoutAChartIdReseedingKeepsTheRunsRandom) {
  Graph graph("/x");
  int different = 0;
  std::string previous;
  for (int i = 0; i < 50; ++i) {
    graph.reseedColour(8);
    std::string next = graph.makeColor(6).str();
    if (next != previous) ++different;
    previous = next;
  }
  EXPECT_GE(different, 45);
}

}  // namespace
}  // namespace orvo
