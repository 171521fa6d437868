// The PNG of a chart picture: what it may take (the page's bytes, the largest side, memory the
// system has) and that pictures drawn on several threads at once come out the same.
#include "images/picture_png.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "images/png_encoder.h"
#include "platform/error.h"
#include "platform/page_bounds.h"
#include "tests/images/decoded_png.h"
#include "tests/images/image_site.h"
#include "tests/images/without_room.h"

namespace orvo {
namespace {

using testing::DecodedPng;
using testing::ImageSite;

// A picture of one black-edged grey square and a text.
void drawSquare(ChartPicture& picture) {
  const PictureColour grey{0.5, 0.5, 0.5, false};
  picture.add(ShapeLayer::kMiddle,
              PictureRect{Box{10, 10, 50, 50}, PictureFill{grey, grey}, kPictureBlack});
  picture.add(ShapeLayer::kMiddle, picture.text({12, 30}, TextAnchor::kStart, "一月"));
}

TEST(PicturePng, IsRefusedWhenItWouldTakeMoreThanItMay) {
  struct Case {
    std::string name;
    Box frame;
    int scale;
    size_t pageBytes;  // 0: no page
    int32_t error;     // 0: drawn
  } cases[] = {
      {"a small picture", {0, 0, 100, 100}, 1, 0, 0},
      {"a small picture in a page", {0, 0, 100, 100}, 2, 1 << 20, 0},
      {"wider than the largest side", {0, 0, kMaxPngSide + 1.0, 100}, 1, 0, errc::kOverflow},
      {"wider than the largest side once scaled",
       {0, 0, kMaxPngSide / 2.0 + 1, 10},
       2,
       0,
       errc::kOverflow},
      {"no width", {0, 0, 0, 100}, 1, 0, errc::kOverflow},
      {"its pixels would pass the page's bytes", {0, 0, 100, 100}, 1, 20000, errc::kOutOfMemory},
      {"a scale of 4", {0, 0, 100, 100}, 4, 0, 5},
  };
  for (const Case& c : cases) {
    PageBounds page;
    page.limitBytes(c.pageBytes);
    {
      CurrentPageBounds current(c.pageBytes != 0 ? &page : nullptr);
      ChartPicture picture;
      drawSquare(picture);
      int32_t error = 0;
      try {
        const DecodedPng png(picturePng(picture, c.frame, c.scale));
        EXPECT_TRUE(png.ok()) << c.name;
        EXPECT_EQ(png.width(), static_cast<int>(c.frame.width) * c.scale) << c.name;
        // The square's inside, grey, on white.
        EXPECT_EQ(png.pixel(30 * c.scale, 50 * c.scale), 0xFF808080u) << c.name;
        EXPECT_EQ(png.pixel(80 * c.scale, 80 * c.scale), 0xFFFFFFFFu) << c.name;
      } catch (const ScriptError& e) {
        error = e.number();
      }
      EXPECT_EQ(c.error, error) << c.name;
    }
    EXPECT_EQ(0u, page.charged()) << c.name << ": what the picture held goes back after it";
  }
}

TEST(PicturePng, AGrowingPictureCountsAgainstThePage) {
  PageBounds page;
  page.limitBytes(64 << 10);
  {
    CurrentPageBounds current(&page);
    ChartPicture picture;
    int32_t error = 0;
    try {
      for (int i = 0; i < 100000; ++i) drawSquare(picture);
    } catch (const ScriptError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, errc::kOutOfMemory);
    EXPECT_LE(page.charged(), size_t{64} << 10);
  }
  EXPECT_EQ(0u, page.charged());
}

TEST(PicturePng, AnImageWithoutMemoryForItsPixelsIsRefusedAsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the process instead of failing";
#endif
  {  // cairo and the face are loaded before the limit is set.
    ChartPicture picture;
    drawSquare(picture);
    picturePng(picture, Box{0, 0, 4, 4}, 1);
  }
  EXPECT_EQ(testing::drawWithoutRoom([] {
              ChartPicture picture;
              drawSquare(picture);
              picturePng(picture, Box{0, 0, 8000, 8000}, 1);
            }),
            testing::WithoutRoom::kOutOfMemory);
}

// The first PNGs of a process, on several threads at once: the face is loaded once and shared,
// and every picture is the same.
TEST(PicturePng, ChartsDrawnOnSeveralThreadsAtOnceAreTheSame) {
  ImageSite site;
  site.installation().exec(
      "CREATE TABLE sales (month TEXT, amount NUMERIC);"
      "INSERT INTO sales VALUES ('一月', 10), ('二月', 20), ('三月', 30);",
      "data.db");
  site.addChart(1, 3, "select month, amount from sales", "各月销售额");
  const KeyValues query{{"id_tu", "1"}, {"time1", "2026-01-01"}, {"time2", "2026-12-31"}};
  std::vector<std::string> pngs(8);
  std::vector<std::thread> threads;
  threads.reserve(pngs.size());
  for (std::string& png : pngs) {
    threads.emplace_back([&site, &query, &png] { png = site.run("/chart.png", query).body; });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(DecodedPng(pngs[0]).ok()) << pngs[0];
  for (const std::string& png : pngs) EXPECT_TRUE(png == pngs[0]);
}

}  // namespace
}  // namespace orvo
