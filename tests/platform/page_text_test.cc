// The page text of a PageResponse on its large-page path: room reserved ahead and faulted in
// ahead of the text's end, elements appended straight to it, and the buffer growing or
// changing under it. The bytes must be exactly those written, in order, whatever the path.
// And the default appending of any other response, through its write().
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/page_objects.h"

namespace orvo {
namespace {

// A piece of text that differs from its neighbours, so that a lost, doubled or moved piece shows.
std::string piece(int i) { return "<e" + std::to_string(i) + std::string(90, 'x') + ">"; }

// Writes pieces first..first+count-1, every third one appended straight, and returns them.
std::string writeMixed(PageResponse& page, int first, int count) {
  std::string expected;
  for (int i = first; i < first + count; ++i) {
    const std::string text = piece(i);
    expected += text;
    if (i % 3 != 0) {
      page.write(text);
      continue;
    }
    std::string& direct = page.appendText();
    const size_t start = direct.size();
    direct.append(text);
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
    PageResponse page;
    if (c.reserve != 0) page.reserve(c.reserve);
    std::string expected = writeMixed(page, 0, c.pieces / 2);
    if (c.reserve != 0) page.reserve(c.reserve);
    expected += writeMixed(page, c.pieces / 2, c.pieces - c.pieces / 2);
    EXPECT_EQ(page.body().size(), expected.size()) << c.name;
    EXPECT_TRUE(page.body() == expected) << c.name;
  }
}

TEST(PageText, ALargeWriteIntoReservedRoomArrivesWhole) {
  PageResponse page;
  page.write("head");
  page.reserve(size_t{1024} * 1024);
  const std::string large(size_t{700} * 1024, 'q');
  page.write(large);
  page.write("tail");
  EXPECT_EQ(page.body(), "head" + large + "tail");
}

TEST(PageText, AnEndedPageTakesNothingStraight) {
  PageResponse page;
  page.write("a");
  page.end();
  std::string& text = page.appendText();
  const size_t start = text.size();
  text += "b";
  page.endAppend(start);
  page.write("c");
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
    PageResponse page;
    if (c.reserve != 0) page.reserve(c.reserve);
    page.write("<head>");
    const std::string after = writeMixed(page, 0, c.pieces);
    const std::string text(c.inserted, 'i');
    page.insert(6, text);
    EXPECT_TRUE(page.body() == "<head>" + text + after);
    page.truncate(6);
    EXPECT_EQ(page.body(), "<head>");
  }
  PageResponse limited;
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

// A response that overrides only write(): the default appending hands it every element as one
// write, and a held text as one write at its release, with what was inserted and taken back.
class WriteRecorder : public Response {
 public:
  void write(std::string_view text) override {
    if (refuse) raise(errc::kOutOfMemory);
    writes.emplace_back(text);
  }
  void end() override {}
  bool ended() const override { return false; }
  void appendToLog(std::string_view) override {}

  std::vector<std::string> writes;
  bool refuse = false;
};

void appendElement(Response& response, std::string_view element) {
  std::string& text = response.appendText();
  const size_t start = text.size();
  text += element;
  response.endAppend(start);
}

TEST(PageText, AResponseOfItsOwnIsHandedEveryAppendedElementAsOneWrite) {
  WriteRecorder response;
  appendElement(response, "<a>");
  appendElement(response, "<b>");
  EXPECT_EQ(response.writes, (std::vector<std::string>{"<a>", "<b>"}));

  response.holdAppended();
  appendElement(response, "<c>");
  appendElement(response, "<d>");
  EXPECT_EQ(response.writes.size(), 2u) << "nothing is written while held";
  response.insert(0, "<head>");
  appendElement(response, "<x>");
  response.truncate(response.appendText().size() - 3);
  response.releaseAppended();
  appendElement(response, "<e>");
  EXPECT_EQ(response.writes, (std::vector<std::string>{"<a>", "<b>", "<head><c><d>", "<e>"}));
}

// Pieces inserted together land one after the other in front of the bytes after them, on
// the page's own text (one move) and on the default's held text alike.
TEST(PageText, PiecesInsertedTogetherKeepTheirOrder) {
  const std::string_view pieces[] = {"<head>", "", "<defs/>", std::string_view(), "<g>"};
  PageResponse page;
  WriteRecorder other;
  other.holdAppended();
  for (Response* response : {static_cast<Response*>(&page), static_cast<Response*>(&other)}) {
    appendElement(*response, "<before>");
    appendElement(*response, "<middle/>");
    response->insert(8, pieces);
  }
  other.releaseAppended();
  EXPECT_EQ(page.body(), "<before><head><defs/><g><middle/>");
  EXPECT_EQ(other.writes, std::vector<std::string>{page.body()});
}

TEST(PageText, AHeldTextTheResponseRefusesIsNotHandedOnAgain) {
  WriteRecorder response;
  response.holdAppended();
  appendElement(response, "<big>");
  response.refuse = true;
  try {
    response.releaseAppended();
    ADD_FAILURE() << "the refusal reaches the writer";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), errc::kOutOfMemory);
  }
  response.refuse = false;
  appendElement(response, "<next>");
  EXPECT_EQ(response.writes, (std::vector<std::string>{"<next>"}));
}

}  // namespace
}  // namespace orvo
