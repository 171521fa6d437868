// A chart's gradient definitions: two different definitions never share an id, even when
// their hashes are equal, and equal definitions always do.
#include "render/svg_gradients.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvo {
namespace {

using S = std::string;

constexpr uint64_t kSameHash = 0x1234;
const GradientKey kUp{" x1=\"0.5\" y1=\"1\" x2=\"0.5\" y2=\"0\"", "#00ff00", "#d1ffd1"};
const GradientKey kRight{" x1=\"0\" y1=\"0.5\" x2=\"1\" y2=\"0.5\"", "#00ff00", "#d1ffd1"};

S definition(const S& id, const GradientKey& key) {
  return "<linearGradient id=\"" + id + "\"" + S(key.direction) +
         "><stop offset=\"0\" stop-color=\"" + S(key.from) +
         "\"/><stop offset=\"1\" stop-color=\"" + S(key.to) + "\"/></linearGradient>";
}

TEST(SvgGradients, DifferentDefinitionsOfEqualHashGetTwoIdsEachKept) {
  SvgGradients gradients;
  const S up(gradients.define(kSameHash, kUp));
  const S right(gradients.define(kSameHash, kRight));
  EXPECT_EQ(up, "og1234");  // the first keeps its own hash
  EXPECT_NE(right, up);
  // Asked again, in either order, each gets its id and no second definition.
  EXPECT_EQ(gradients.define(kSameHash, kRight), right);
  EXPECT_EQ(gradients.define(kSameHash, kUp), up);
  // A third definition whose own hash is the id the second was moved to gets a third id.
  const GradientKey swapped{kUp.direction, kUp.to, kUp.from};
  const S third(gradients.define(std::stoull(right.substr(2), nullptr, 16), swapped));
  EXPECT_NE(third, up);
  EXPECT_NE(third, right);
  EXPECT_EQ(gradients.text(),
            definition(up, kUp) + definition(right, kRight) + definition(third, swapped));
}

TEST(SvgGradients, DefinitionsDifferingOnlyWhereTheirTextsSplitOrInEscapesAreDifferent) {
  SvgGradients gradients;
  const std::set<S> ids = {
      S(gradients.define(kSameHash, {"d", "#ab", "c"})),
      S(gradients.define(kSameHash, {"d", "#a", "bc"})),
      S(gradients.define(kSameHash, {"d#", "a", "bc"})),
      S(gradients.define(kSameHash, {"d", "<", "c"})),
      S(gradients.define(kSameHash, {"d", "&lt;", "c"})),
  };
  EXPECT_EQ(ids.size(), 5u);
}

TEST(SvgGradients, ManyCollidingDefinitionsStayApartAsTheTableGrowsAndChartAfterChart) {
  SvgGradients gradients;
  std::vector<S> colours;
  colours.reserve(300);
  for (int i = 0; i < 300; ++i) colours.push_back("#" + std::to_string(100000 + i));
  std::vector<S> firstChart;
  for (int chart = 0; chart < 2; ++chart) {
    SCOPED_TRACE(chart);
    std::vector<S> given;
    given.reserve(colours.size());
    for (const S& colour : colours) {
      given.emplace_back(gradients.define(kSameHash, {kUp.direction, colour, "#fff"}));
    }
    EXPECT_EQ(std::set<S>(given.begin(), given.end()).size(), colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
      EXPECT_EQ(gradients.define(kSameHash, {kUp.direction, colours[i], "#fff"}), given[i]);
    }
    S expected;
    for (size_t i = 0; i < colours.size(); ++i) {
      expected += definition(given[i], {kUp.direction, colours[i], "#fff"});
    }
    EXPECT_TRUE(gradients.text() == expected);
    // The next chart names the same definitions afresh, with the same ids.
    if (chart == 1) {
      EXPECT_EQ(given, firstChart);
    }
    firstChart = given;
    gradients.clear();
    EXPECT_EQ(gradients.text(), "");
  }
}

}  // namespace
}  // namespace orvo
