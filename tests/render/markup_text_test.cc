// The markup buffer against plain string appends: pieces of every short length, pieces longer
// than the buffer, numbers, and text appended across the buffer's refills.
#include "render/markup_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

TEST(MarkupText, AppendsWhatAStringWouldWhateverTheLengths) {
  std::string alphabet;
  for (int i = 0; i < 10000; ++i) alphabet += static_cast<char>('a' + i % 26);
  std::string text = "head:";
  std::string expected = text;
  {
    MarkupText out;
    out.start(text);
    // Every length from 0 to 100 at every offset pattern, then pieces beyond the buffer, so
    // that the pieces cross refills of the buffer at every position.
    for (int round = 0; round < 3; ++round) {
      for (size_t length = 0; length <= 100; ++length) {
        const std::string_view piece = std::string_view(alphabet).substr(length % 7, length);
        out += piece;
        expected += piece;
        out += ',';
        expected += ',';
        const double number = static_cast<double>(length) * 0.5 - 3;
        out.appendNumber(number);
        appendNumberText(expected, number);
      }
      const std::string_view longPiece = std::string_view(alphabet).substr(round, 5000 + round);
      out += longPiece;
      expected += longPiece;
    }
    out += std::string_view();  // an empty view without data
    const size_t before = out.size();
    out += "tail";
    EXPECT_EQ("tail", out.since(before));
    expected += "tail";
    out.settle();
  }
  EXPECT_EQ(expected, text);
}

TEST(MarkupText, AbandonDropsWhatIsNotYetInTheText) {
  std::string text = "kept";
  MarkupText out;
  out.start(text);
  out += "dropped";
  out.abandon();
  EXPECT_EQ("kept", text);
}

}  // namespace
}  // namespace orvo
