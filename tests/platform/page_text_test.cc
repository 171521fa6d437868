// The page text of a MemResponse on its large-page path: room reserved ahead and faulted in
// ahead of the text's end, elements appended straight to it, and the buffer growing or
// changing under it. The bytes must be exactly those written, in order, whatever the path.
#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/page_objects.h"

namespace orvo {
namespace {

// A piece of text that differs from its neighbours, so that a lost, doubled or moved piece shows.
std::string piece(int i) { return "<e" + std::to_string(i) + std::string(90, 'x') + ">"; }

// Writes pieces first..first+count-1, every third one appended straight, and returns them.
std::string writeMixed(MemResponse& page, int first, int count) {
  std::string expected;
  for (int i = first; i < first + count; ++i) {
    const std::string text = piece(i);
    expected += text;
    if (i % 3 != 0) {
      page.write(text);
      continue;
    }
    std::string* direct = page.beginAppend();
    EXPECT_NE(direct, nullptr);
    if (direct == nullptr) return expected;
    const size_t start = direct->size();
    direct->append(text);
    page.endAppend(start);
  }
  return expected;
}

TEST(PageText, LargePagesKeepEveryByteInOrder) {
  struct Case {
    const char* name;
    size_t reserve;  // 0: none; else reserved first and again halfway
    int pieces;
  };
  const Case cases[] = {
      {"small page, no room reserved", 0, 50},
      {"grows from empty across the large-page size", 0, 20000},
      {"room reserved for all of it, with whole huge pages", size_t{5} * 1024 * 1024, 20000},
      {"room reserved for a part, then moved to a new buffer", size_t{300} * 1024, 20000},
  };
  for (const Case& c : cases) {
    MemResponse page;
    if (c.reserve != 0) page.reserve(c.reserve);
    std::string expected = writeMixed(page, 0, c.pieces / 2);
    if (c.reserve != 0) page.reserve(c.reserve);
    expected += writeMixed(page, c.pieces / 2, c.pieces - c.pieces / 2);
    EXPECT_EQ(page.body().size(), expected.size()) << c.name;
    EXPECT_TRUE(page.body() == expected) << c.name;
  }
}

TEST(PageText, ALargeWriteIntoReservedRoomArrivesWhole) {
  MemResponse page;
  page.write("head");
  page.reserve(size_t{1024} * 1024);
  const std::string large(size_t{700} * 1024, 'q');
  page.write(large);
  page.write("tail");
  EXPECT_EQ(page.body(), "head" + large + "tail");
}

TEST(PageText, AnEndedPageTakesNothingStraight) {
  MemResponse page;
  page.write("a");
  page.end();
  EXPECT_EQ(page.beginAppend(), nullptr);
  page.write("b");
  EXPECT_EQ(page.body(), "a");
}

// Only a MemResponse itself hands out its text: a derived response sees every write.
TEST(PageText, DerivedResponsesAreNotWrittenStraight) {
  class Counting : public MemResponse {
   public:
    void write(std::string_view text) override {
      ++writes;
      MemResponse::write(text);
    }
    int writes = 0;
  };
  MemResponse plain;
  Counting derived;
  EXPECT_EQ(appendableResponse(plain), &plain);
  EXPECT_EQ(appendableResponse(derived), nullptr);
}

}  // namespace
}  // namespace orvo
