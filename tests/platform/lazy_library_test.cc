// A library opened on first use: the functions it resolves, the first use from several threads
// at once, and the error of a library that is missing or lacks a function.
#include "platform/lazy_library.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/script_errors.h"

namespace orvo {
namespace {

using testing::errorOf;

constexpr int32_t kNumber = 3706;
constexpr const char* kMissing = "图形库无法载入";

using MathFunction = double (*)(double);

TEST(LazyLibrary, GivesEveryThreadTheSameFunctionsWhenManyUseItFirstAtOnce) {
  static constexpr std::array<const char*, 2> kNames = {"cos", "sqrt"};
  static std::array<void*, 2> slots{};
  static LazyLibrary math("libm.so.6", kNames, slots, kNumber, kMissing);

  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::vector<void*> seen(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      seen[t] = math.function(1);
    });
  }
  for (std::thread& t : threads) t.join();
  for (void* f : seen) EXPECT_EQ(f, seen[0]);
  EXPECT_DOUBLE_EQ(reinterpret_cast<MathFunction>(seen[0])(2.25), 1.5);
  EXPECT_DOUBLE_EQ(reinterpret_cast<MathFunction>(math.function(0))(0.0), 1.0);
}

TEST(LazyLibrary, UnusableLibraryFailsEveryCallWithItsReason) {
  static constexpr std::array<const char*, 1> kAbsent = {"orvo_nothing"};
  static constexpr std::array<const char*, 2> kLacking = {"cos", "orvo_no_such_function"};
  static std::array<void*, 1> absentSlots{};
  static std::array<void*, 2> lackingSlots{};
  static LazyLibrary absent("liborvo-absent.so.7", kAbsent, absentSlots, kNumber, kMissing);
  static LazyLibrary lacking("libm.so.6", kLacking, lackingSlots, kNumber, kMissing);
  const struct {
    LazyLibrary* library;
    std::string description;
  } cases[] = {
      {&absent, std::string(kMissing) +
                    " (liborvo-absent.so.7: cannot open shared object file: No such file or "
                    "directory)"},
      {&lacking, std::string(kMissing) + " (libm.so.6: no function orvo_no_such_function)"},
  };
  for (const auto& c : cases) {
    // The first call and a later one: the library is not half usable after a failure.
    for (int call = 0; call < 2; ++call) {
      ScriptError e = errorOf([&] { c.library->function(0); });
      EXPECT_EQ(e.number(), kNumber);
      EXPECT_EQ(e.description(), c.description);
    }
  }
}

}  // namespace
}  // namespace orvo
