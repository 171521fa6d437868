// makeColor: runs of the digits 4-9 and A-F, letters and figures equally likely, a fresh
// run on every call.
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

}  // namespace
}  // namespace orvo
