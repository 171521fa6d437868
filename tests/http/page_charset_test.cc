// Page text to GBK run by run gives exactly the bytes of the converter over the whole text,
// wherever ASCII and other runs meet, lacking characters and broken UTF-8 included.
#include "platform/http/page_charset.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace orvo {
namespace {

TEST(PageCharset, RunByRunEqualsTheWholeConversion) {
  const std::string cases[] = {
      "",
      "<p>plain markup</p>",
      "中文",
      "<title>华东地区月销售额</title><p>\xE2\x82\xAC 5</p>",  // the euro sign is in GBK
      "a😀b中😀",                                              // GBK lacks the emoji
      "\xFF<b>\xE9\x85x",                                      // stray and cut sequences
      "ends cut \xE4\xB8",
      std::string("nul \0 inside 中", 16),
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(pageTextToGbk(text), utf8ToGbk(text)) << text;
  }
  EXPECT_EQ(pageTextToGbk("<p>中</p>"), "<p>\xD6\xD0</p>");
}

}  // namespace
}  // namespace orvo
