// The pool of page-text buffers: what it keeps stays within its bounds, what it hands on is
// empty whatever the text before held, and a page text written after a larger one was handed
// back writes into that buffer with only its own bytes in it.
#include "platform/page_text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/page_objects.h"

namespace orvo {
namespace {

constexpr size_t kKiB = 1024;

PageTextPool::Limits smallLimits() {
  return {.smallest = 64 * kKiB, .largest = 512 * kKiB, .largestRoom = 1024 * kKiB, .shared = 3};
}

// A text of `size` bytes of `fill` in a buffer of `room` bytes.
std::string textOf(size_t room, size_t size, char fill) {
  std::string text;
  text.reserve(room);
  text.assign(size, fill);
  return text;
}

TEST(PageTextPool, KeepsOnlyBuffersWithinItsLimits) {
  struct Case {
    const char* name;
    size_t room;
    size_t size;
    size_t touched;
    bool kept;
  };
  const Case cases[] = {
      {"room below the smallest", 32 * kKiB, 10, 0, false},
      {"room at the smallest", 64 * kKiB, 10, 0, true},
      {"a large room barely written", 1024 * kKiB, 10, 0, true},
      {"room beyond the largest room", 1100 * kKiB, 10, 0, false},
      {"more written than the largest", 1024 * kKiB, 600 * kKiB, 0, false},
      {"more faulted in than the largest", 1024 * kKiB, 10, 600 * kKiB, false},
  };
  for (const Case& c : cases) {
    PageTextPool pool(smallLimits());
    // Handed back on a thread that never took from this pool: the shared part.
    std::thread([&] { pool.giveBack(textOf(c.room, c.size, 'x'), c.touched); }).join();
    EXPECT_EQ(pool.sharedCount(), c.kept ? 1u : 0u) << c.name;
  }
}

TEST(PageTextPool, StaysWithinItsBoundHoweverMuchIsHandedBack) {
  PageTextPool pool(smallLimits());
  // This thread takes from the pool, so it has a slot of its own besides the shared part.
  EXPECT_FALSE(pool.take(100 * kKiB));
  for (size_t i = 0; i < 10; ++i) pool.giveBack(textOf((100 + 10 * i) * kKiB, 10, 'a'));
  std::vector<std::thread> others;
  others.reserve(4);
  for (int t = 0; t < 4; ++t) {
    others.emplace_back([&pool] {
      for (size_t i = 0; i < 20; ++i) pool.giveBack(textOf((200 + 10 * i) * kKiB, 10, 'b'));
    });
  }
  for (std::thread& t : others) t.join();
  EXPECT_EQ(pool.sharedCount(), 3u);
  EXPECT_LE(pool.sharedRoom(), 3 * (1024 * kKiB));
  // A full shared part keeps the buffers of most room: the other threads' largest.
  EXPECT_GE(pool.sharedRoom(), 3 * (390 * kKiB));
  EXPECT_GE(pool.threadRoom(), 100 * kKiB);  // the first buffer this thread handed back
  EXPECT_LE(pool.threadRoom(), 1024 * kKiB);
}

TEST(PageTextPool, HandsOnAnEmptyBufferWithRoomEnough) {
  PageTextPool pool(smallLimits());
  std::thread([&] {
    pool.giveBack(textOf(200 * kKiB, 150 * kKiB, 's'));
    pool.giveBack(textOf(800 * kKiB, 300 * kKiB, 'l'));
  }).join();
  EXPECT_FALSE(pool.take(32 * kKiB)) << "a small text makes its own room";
  EXPECT_FALSE(pool.take(900 * kKiB)) << "no kept buffer has the room";
  std::optional<PageTextPool::Kept> fit = pool.take(100 * kKiB);
  ASSERT_TRUE(fit);
  EXPECT_TRUE(fit->text.empty());
  EXPECT_GE(fit->text.capacity(), 100 * kKiB);
  EXPECT_LT(fit->text.capacity(), 800 * kKiB) << "the least room that is enough";
  EXPECT_EQ(fit->touched, 150 * kKiB);
  std::optional<PageTextPool::Kept> large = pool.take(100 * kKiB);
  ASSERT_TRUE(large);
  EXPECT_TRUE(large->text.empty());
  EXPECT_GE(large->text.capacity(), 800 * kKiB);
  EXPECT_EQ(pool.sharedCount(), 0u);
}

TEST(PageTextPool, AThreadThatTakesGetsItsOwnBufferBackFirst) {
  PageTextPool pool(smallLimits());
  EXPECT_FALSE(pool.take(100 * kKiB));
  std::string text = textOf(300 * kKiB, 10, 'o');
  const char* buffer = text.data();
  pool.giveBack(std::move(text));
  EXPECT_EQ(pool.sharedCount(), 0u);
  EXPECT_GE(pool.threadRoom(), 300 * kKiB);
  std::optional<PageTextPool::Kept> again = pool.take(200 * kKiB);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text.data(), buffer);
  EXPECT_EQ(pool.threadRoom(), 0u);
}

// Empties the process's pool of what earlier tests of this process left in it.
void drain(PageTextPool& pool) {
  while (pool.take(PageTextPool::Limits{}.smallest)) {
  }
}

// A page's text as a chart writes it: room reserved, then the text written. The first
// byte and the reserved room tell the pages apart.
std::string writePage(size_t room, size_t size, char fill, const char** buffer = nullptr) {
  PageResponse page;
  page.reserve(room);
  page.write(std::string(size, fill));
  if (buffer) *buffer = page.body().data();
  return page.takeBody();
}

TEST(PageTextPool, AShortPageAfterALongOneHoldsOnlyItsOwnBytes) {
  PageTextPool& pool = PageTextPool::process();
  drain(pool);
  // The long page's text handed back on this thread, as a host does once it has sent it.
  std::string longText = writePage(4096 * kKiB, 3000 * kKiB, 'L');
  const char* longBuffer = longText.data();
  pool.giveBack(std::move(longText));
  struct Case {
    const char* name;
    size_t room;
    size_t size;
  };
  const Case cases[] = {{"short page, room reserved", 300 * kKiB, 200 * kKiB},
                        {"short page, room from its write", 0, 260 * kKiB}};
  for (const Case& c : cases) {
    const char* shortBuffer = nullptr;
    std::string shortText = writePage(c.room, c.size, 's', &shortBuffer);
    EXPECT_EQ(shortBuffer, longBuffer) << c.name << ": written into the long page's buffer";
    EXPECT_EQ(shortText.size(), c.size) << c.name;
    EXPECT_EQ(shortText, std::string(c.size, 's')) << c.name;
    pool.giveBack(std::move(shortText));
  }
}

TEST(PageTextPool, ADroppedPageHandsItsTextBack) {
  PageTextPool& pool = PageTextPool::process();
  drain(pool);
  const char* dropped = nullptr;
  {
    PageResponse page;
    page.reserve(2048 * kKiB);
    page.write("a page nobody takes the text of");
    dropped = page.body().data();
  }
  PageResponse next;
  next.reserve(1024 * kKiB);
  next.write("next");
  EXPECT_EQ(next.body().data(), dropped);
  EXPECT_EQ(next.body(), "next");
  pool.giveBack(next.takeBody());
}

}  // namespace
}  // namespace orvo
