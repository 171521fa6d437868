// Gradient names: two different definitions of a chart never share a name, even when their
// hashes are equal, and equal definitions always do.
#include "render/svg_gradient_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvo {
namespace {

constexpr uint64_t kSameHash = 0x1234;
const GradientKey kUp{" x1=\"0.5\" y1=\"1\" x2=\"0.5\" y2=\"0\"", "#00ff00", "#d1ffd1"};
const GradientKey kRight{" x1=\"0\" y1=\"0.5\" x2=\"1\" y2=\"0.5\"", "#00ff00", "#d1ffd1"};

TEST(GradientNames, DifferentDefinitionsOfEqualHashGetTwoNamesEachKept) {
  GradientNames names;
  const GradientNames::Name up = names.name(kSameHash, kUp);
  const GradientNames::Name right = names.name(kSameHash, kRight);
  EXPECT_TRUE(up.isNew);
  EXPECT_TRUE(right.isNew);
  EXPECT_EQ(up.hash, kSameHash);  // the first keeps its own hash
  EXPECT_NE(right.hash, up.hash);
  // Asked again, in either order, each gets the name it was given and no new definition.
  for (const GradientKey* key : {&kRight, &kUp}) {
    const GradientNames::Name again = names.name(kSameHash, *key);
    EXPECT_FALSE(again.isNew);
    EXPECT_EQ(again.hash, key == &kUp ? up.hash : right.hash);
  }
  // A third definition whose own hash is the name the second was moved to gets a third name.
  const GradientKey swapped{kUp.direction, kUp.to, kUp.from};
  const GradientNames::Name third = names.name(right.hash, swapped);
  EXPECT_TRUE(third.isNew);
  EXPECT_NE(third.hash, up.hash);
  EXPECT_NE(third.hash, right.hash);
}

TEST(GradientNames, DefinitionsDifferingOnlyWhereTheirTextsSplitAreDifferent) {
  GradientNames names;
  const GradientNames::Name a = names.name(kSameHash, {"d", "#ab", "c"});
  const GradientNames::Name b = names.name(kSameHash, {"d", "#a", "bc"});
  const GradientNames::Name c = names.name(kSameHash, {"d#", "a", "bc"});
  EXPECT_EQ(std::set<uint64_t>({a.hash, b.hash, c.hash}).size(), 3u);
  EXPECT_TRUE(b.isNew && c.isNew);
}

TEST(GradientNames, ManyCollidingDefinitionsStayApartAsTheTableGrowsAndAcrossCharts) {
  GradientNames names;
  std::vector<std::string> colours;
  for (int i = 0; i < 300; ++i) colours.push_back("#" + std::to_string(100000 + i));
  std::vector<uint64_t> firstChart;
  for (int chart = 0; chart < 2; ++chart) {
    SCOPED_TRACE(chart);
    std::vector<uint64_t> given;
    for (const std::string& colour : colours) {
      const GradientNames::Name n = names.name(kSameHash, {kUp.direction, colour, "#fff"});
      EXPECT_TRUE(n.isNew);
      given.push_back(n.hash);
    }
    EXPECT_EQ(std::set<uint64_t>(given.begin(), given.end()).size(), colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
      const GradientNames::Name n = names.name(kSameHash, {kUp.direction, colours[i], "#fff"});
      EXPECT_FALSE(n.isNew);
      EXPECT_EQ(n.hash, given[i]);
    }
    // The next chart names the same definitions afresh, with the same names.
    if (chart == 1) {
      EXPECT_EQ(given, firstChart);
    }
    firstChart = given;
    names.clear();
  }
}

}  // namespace
}  // namespace orvo
