// Entity tags of chart pages: an answer carries the tag of its bytes, a request naming it gets
// 304 without them, and pages of the console carry none.
#include "platform/http/entity_tag.h"

#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/routes.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

TEST(EntityTag, IfNoneMatchListsAreRead) {
  const std::string tag = entityTag("chart bytes");
  EXPECT_NE(tag, entityTag("chart bytez"));
  EXPECT_EQ(tag, entityTag("chart bytes"));
  EXPECT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << tag;
  for (const std::string& header :
       {tag, std::string("*"), "\"x\", " + tag, "W/" + tag, " " + tag + " ,\"y\""}) {
    EXPECT_TRUE(matchesIfNoneMatch(header, tag)) << header;
  }
  for (const std::string& header :
       {std::string(), std::string("\"x\""), tag.substr(1), std::string(",")}) {
    EXPECT_FALSE(matchesIfNoneMatch(header, tag)) << header;
  }
}

TEST(EntityTag, AnyOneChangedByteChangesTheTag) {
  std::string page(1027, 'a');  // whole eight-byte steps and a tail
  for (size_t i = 0; i < page.size(); i += 97) page[i] = static_cast<char>('a' + i % 26);
  const std::string tag = entityTag(page);
  for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{513}, size_t{1023}, size_t{1026}}) {
    for (int flip : {0x01, 0x80}) {
      std::string changed = page;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      EXPECT_NE(entityTag(changed), tag) << "byte " << at << " bit " << flip;
    }
  }
  EXPECT_NE(entityTag(page + '\0'), tag);
}

TEST(EntityTag, MovedOrSwappedWordsChangeTheTag) {
  // 32-byte blocks, whole words after them and a tail: words swapped within a block, blocks
  // swapped, and a word moved from the blocks to the words after them all change the tag.
  std::string page;
  for (int i = 0; i < 1024 + 16 + 3; ++i) page += static_cast<char>('a' + (i * 7) % 26);
  const std::string tag = entityTag(page);
  auto swapped = [&](size_t a, size_t b, size_t length) {
    std::string changed = page;
    for (size_t i = 0; i < length; ++i) std::swap(changed[a + i], changed[b + i]);
    return changed;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"words of one block", swapped(0, 8, 8)},
                        Case{"first and last word of a block", swapped(32, 56, 8)},
                        Case{"two blocks", swapped(0, 32, 32)},
                        Case{"a block word and a word after the blocks", swapped(1016, 1024, 8)},
                        Case{"tail bytes", swapped(1040, 1041, 1)}}) {
    ASSERT_NE(c.bytes, page) << c.name;
    EXPECT_NE(entityTag(c.bytes), tag) << c.name;
  }
}

TEST(EntityTag, AChartPageHeldByTheClientIsAnswered304) {
  testing::Installation inst;
  ASSERT_EQ(addDemo(inst.folder()), "");
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  auto client = server.client();
  // The pie of brand shares has fixed colours, so its page is the same bytes every time.
  const std::string chart = "/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31";
  auto first = client.Get(chart);
  ASSERT_TRUE(first);
  std::string tag = first->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(tag, entityTag(first->body));

  auto again = client.Get(chart, {{"If-None-Match", tag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  auto other = client.Get(chart, {{"If-None-Match", "\"something else\""}});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(other->body, first->body);

  auto console = client.Get("/index.asp");
  ASSERT_TRUE(console);
  EXPECT_FALSE(console->has_header("ETag")) << "the console is never cached";
}

}  // namespace
}  // namespace orvo
