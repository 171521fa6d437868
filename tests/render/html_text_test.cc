// Text written into a page as HTML text: what is replaced and what stays, into a string and
// into the markup buffer alike.
#include "render/html_text.h"

#include <gtest/gtest.h>

#include <string>

#include "render/markup_text.h"

namespace orvo {
namespace {

TEST(HtmlText, ReplacesAmpersandAndAnglesOnly) {
  struct Case {
    std::string text;
    std::string html;
  } cases[] = {
      {"", ""},
      {"一月 Jan 12.5", "一月 Jan 12.5"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"R&D", "R&amp;D"},
      // A reference in the text is text too: it shows as typed.
      {"&lt;b&gt;", "&amp;lt;b&amp;gt;"},
      {"<<&&>>", "&lt;&lt;&amp;&amp;&gt;&gt;"},
      // Quotes stand as they are: these texts are never inside an attribute.
      {"\"q\" 'q'", "\"q\" 'q'"},
      {std::string("a\0<b", 4), std::string("a\0&lt;b", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(htmlText(c.text), c.html) << c.text;
    std::string appended = "head:";
    appendHtmlText(appended, c.text);
    EXPECT_EQ(appended, "head:" + c.html) << c.text;
  }
}

TEST(HtmlText, IntoTheMarkupBufferAcrossItsRefills) {
  // Long enough to cross the buffer's capacity several times, a special character at every
  // offset pattern.
  std::string text;
  std::string html;
  for (int i = 0; i < 5000; ++i) {
    const char c = "ab<c&d>e"[i % 8];
    text += c;
    html += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  }
  const std::string tail = "<x>";
  std::string page = "page:";
  {
    MarkupText out;
    out.start(page);
    appendHtmlText(out, text);
    out += '|';
    appendHtmlText(out, tail);
  }
  EXPECT_EQ(page, "page:" + html + "|&lt;x&gt;");
}

}  // namespace
}  // namespace orvo
