// Page texts handed back by the HTTP host once sent and written into again by later pages:
// a short page after a long one is answered with its own bytes only, in both charsets (a GBK
// page's text goes back on its worker, its converted answer after sending).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch.h"
#include "platform/host.h"
#include "platform/page_text_pool.h"
#include "tests/http/running_host.h"

namespace orvo {
namespace {

using testing::RunningHost;

constexpr size_t kLongRoom = size_t{4} << 20;
constexpr size_t kLongBytes = size_t{3} << 20;
constexpr size_t kShortBytes = size_t{200} * 1024;

// Byte `i` of a page filled with `letter`: lines of 64, so that a piece of another page shows.
char pageByte(char letter, size_t i) { return i % 64 == 63 ? '\n' : letter; }

std::string pageText(char letter, size_t bytes) {
  std::string text(bytes, ' ');
  for (size_t i = 0; i < bytes; ++i) text[i] = pageByte(letter, i);
  return text;
}

// "Long" reserves room as a chart does and writes 3 MiB of L; "Short" writes 200 KiB of s.
class SizedPage : public Object {
 public:
  std::span<const MethodInfo> methods() const override {
    using Args = std::vector<Variant>;
    static const std::vector<MethodInfo> table = {
        bindMethod<SizedPage>("OnStartPage", {{"ctx", ParamType::Variant, true}},
                              [](SizedPage& p, Args& a) {
                                p.context_ =
                                    std::dynamic_pointer_cast<ScriptingContext>(a[0].object());
                              }),
        bindMethod<SizedPage>("OnEndPage", {}, [](SizedPage& p, Args&) { p.context_.reset(); }),
        bindMethod<SizedPage>("Long", {},
                              [](SizedPage& p, Args&) {
                                p.context_->response()->reserve(kLongRoom);
                                p.context_->response()->write(pageText('L', kLongBytes));
                              }),
        bindMethod<SizedPage>(
            "Short", {},
            [](SizedPage& p, Args&) { p.context_->response()->write(pageText('s', kShortBytes)); }),
    };
    return table;
  }

 private:
  std::shared_ptr<ScriptingContext> context_;
};

// Empties the pool's shared part (and this thread's slot).
void drainPool() {
  while (PageTextPool::process().take(PageTextPool::Limits{}.smallest)) {
  }
}

// Waits, a bounded while, until the pool's shared part holds the long answer's buffer, handed
// back by the I/O thread once the answer was sent.
bool longAnswerHandedBack() {
  for (int i = 0; i < 5000; ++i) {
    if (PageTextPool::process().sharedRoom() >= kLongBytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(PageTextReuse, AShortAnswerAfterALongOneHoldsOnlyItsOwnBytes) {
  Registry registry;
  registry.add("Test.Sized", [] { return std::make_shared<SizedPage>(); });
  const std::vector<Route> routes = {{"/long.asp", "Test.Sized", "Long", {}},
                                     {"/short.asp", "Test.Sized", "Short", {}}};
  const std::string longText = pageText('L', kLongBytes);
  const std::string shortText = pageText('s', kShortBytes);
  for (PageCharset charset : {PageCharset::kUtf8, PageCharset::kGbk}) {
    HttpHostOptions options;
    options.threads = 1;  // one worker: its own slot in the pool serves it again
    options.charset = charset;
    RunningHost server(registry, routes, options);
    for (int round = 0; round < 3; ++round) {
      drainPool();
      auto longAnswer = server.client().Get("/long.asp");
      ASSERT_TRUE(longAnswer);
      EXPECT_TRUE(longAnswer->body == longText) << "round " << round;
      ASSERT_TRUE(longAnswerHandedBack());
      auto shortAnswer = server.client().Get("/short.asp");
      ASSERT_TRUE(shortAnswer);
      EXPECT_EQ(shortAnswer->body.size(), kShortBytes) << "round " << round;
      EXPECT_TRUE(shortAnswer->body == shortText) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace orvo
