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

// A text inserted in front of what was appended: the bytes around it keep their order, on a
// small page, on a large one with room to spare and on one whose room is too small; past the
// limit the text goes back to the insertion point.
TEST(PageText, InsertedTextLandsInFrontOfTheBytesAfterIt) {
  const struct {
    const char* name;
    int pieces;
    size_t reserve;
    size_t inserted;
  } cases[] = {
      {"small page", 5, 0, 40},
      {"large page with room for the text", 5000, size_t{2} * 1024 * 1024, size_t{300} * 1024},
      {"large page without room for the text", 5000, 0, size_t{300} * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemResponse page;
    if (c.reserve != 0) page.reserve(c.reserve);
    page.write("<head>");
    const std::string after = writeMixed(page, 0, c.pieces);
    const std::string text(c.inserted, 'i');
    page.insert(6, text);
    EXPECT_TRUE(page.body() == "<head>" + text + after);
    page.truncate(6);
    EXPECT_EQ(page.body(), "<head>");
  }
  MemResponse limited;
  limited.limit(20);
  limited.write("<head>0123456789");
  limited.insert(6, "ab");
  EXPECT_EQ(limited.body(), "<head>ab0123456789");
  try {
    limited.insert(6, "abc");
    ADD_FAILURE() << "an insertion past the limit is refused";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), errc::kOutOfMemory);
  }
  EXPECT_EQ(limited.body(), "<head>");
  limited.end();
  limited.insert(0, "x");
  limited.truncate(0);
  EXPECT_EQ(limited.body(), "<head>");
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
