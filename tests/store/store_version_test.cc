// The store version watch on its own: the first ask reads on the caller's thread, later asks
// get the last read without waiting, the watch's thread reads again once a period, and a store
// whose version cannot be read gives nothing.
#include "store/store_version.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace orvo {
namespace {

using std::chrono::milliseconds;

TEST(StoreVersionWatch, ReadsOncePerPeriodAndAnswersFromTheLastRead) {
  std::atomic<int64_t> onServer{1};
  std::atomic<int> reads{0};
  StoreVersionWatch watch(
      [&](const std::string& store) -> std::optional<int64_t> {
        ++reads;
        if (store == "away") return std::nullopt;
        return onServer.load();
      },
      milliseconds(40));
  EXPECT_EQ(watch.current("store"), 1);
  EXPECT_EQ(reads, 1) << "the first ask reads at once";
  onServer = 2;
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(watch.current("store").value_or(0) >= 1, true);
  EXPECT_LE(reads, 2) << "a thousand asks read no more than the watch's own period does";

  std::optional<int64_t> seen;
  for (int i = 0; i < 100 && seen != 2; ++i) {
    std::this_thread::sleep_for(milliseconds(10));
    seen = watch.current("store");
  }
  EXPECT_EQ(seen, 2);

  const int before = reads;
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_LE(reads - before, 200 / 40 + 1) << "at most one read a period";
  EXPECT_EQ(watch.current("away"), std::nullopt);
}

}  // namespace
}  // namespace orvo
