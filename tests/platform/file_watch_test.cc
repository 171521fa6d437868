// File watches: one stat per interval at most, the last answer in between, and the writer's
// own changes taken at once.
#include "platform/file_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(FileWatch, TheLastLookStandsUntilTheIntervalHasPassed) {
  testing::TempDir dir;
  dir.write("f", "one");
  FileWatch watch(dir.file("f"), hours(1));
  FileLook first = watch.look();
  ASSERT_TRUE(first.looked);
  ASSERT_TRUE(first.version);
  EXPECT_EQ(first.version->size, 3);

  dir.write("f", "three");
  FileLook kept = watch.look();
  EXPECT_FALSE(kept.looked);
  EXPECT_TRUE(kept.version == first.version) << "no stat within the interval";

  std::filesystem::remove(dir.file("f"));
  EXPECT_TRUE(watch.look().version == first.version) << "nor for a removal";

  watch.forget();
  FileLook again = watch.look();
  EXPECT_TRUE(again.looked);
  EXPECT_FALSE(again.version) << "a forgotten look stats the file";
}

TEST(FileWatch, AChangeIsSeenOnceTheIntervalHasPassed) {
  testing::TempDir dir;
  dir.write("f", "one");
  FileWatch watch(dir.file("f"), milliseconds(20));
  ASSERT_TRUE(watch.look().version);
  dir.write("f", "three");
  std::this_thread::sleep_for(milliseconds(60));
  FileLook later = watch.look();
  EXPECT_TRUE(later.looked);
  ASSERT_TRUE(later.version);
  EXPECT_EQ(later.version->size, 5);
}

// The caller's own stat after a change is the watch's next answer, a missing file included.
TEST(FileWatch, WhatTheWriterSawIsTheNextAnswer) {
  testing::TempDir dir;
  dir.write("f", "one");
  FileWatch watch(dir.file("f"), hours(1));
  ASSERT_TRUE(watch.look().version);
  dir.write("f", "three");
  watch.seen(fileVersion(dir.file("f")));
  FileLook look = watch.look();
  EXPECT_FALSE(look.looked);
  ASSERT_TRUE(look.version);
  EXPECT_EQ(look.version->size, 5);
  watch.seen(std::nullopt);
  EXPECT_FALSE(watch.look().version);
}

// Paths are watched apart; beyond the table's capacity the others are forgotten, and looked
// at again on their next use.
TEST(FileWatchTable, WatchesEachPathApartWithinItsCapacity) {
  testing::TempDir dir;
  dir.write("a", "1");
  dir.write("b", "22");
  dir.write("c", "333");
  FileWatchTable table(hours(1), 2);
  EXPECT_TRUE(table.look(dir.file("a")).looked);
  EXPECT_TRUE(table.look(dir.file("b")).looked);
  EXPECT_FALSE(table.look(dir.file("a")).looked);
  EXPECT_EQ(table.look(dir.file("b")).version->size, 2);

  table.forget(dir.file("b"));
  EXPECT_TRUE(table.look(dir.file("b")).looked);
  EXPECT_FALSE(table.look(dir.file("a")).looked) << "forgetting one path leaves the others";

  EXPECT_TRUE(table.look(dir.file("c")).looked);
  EXPECT_TRUE(table.look(dir.file("a")).looked) << "a third path made room";

  table.seen(dir.file("missing"), std::nullopt);
  FileLook missing = table.look(dir.file("missing"));
  EXPECT_FALSE(missing.looked);
  EXPECT_FALSE(missing.version);
}

}  // namespace
}  // namespace orvo
