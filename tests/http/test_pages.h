// Page objects for host tests that need pages but test the host: "Hello" writes a fixed text,
// "Sleep" takes 300 ms to write its text, as a page over a slow data source would, "Hold"
// writes it once the test opens the HoldGate, "Big" writes kBigPageBytes of text, more than a
// socket takes at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch.h"
#include "platform/host.h"
#include "platform/page.h"

namespace orvo::testing {

inline constexpr std::string_view kHelloText = "hello, visitor";
inline constexpr size_t kBigPageBytes = 16 << 20;

// Byte `i` of the big page: lines of 64 letters, so that a lost or repeated piece shows.
inline char bigPageByte(size_t i) {
  return i % 64 == 63 ? '\n' : static_cast<char>('a' + (i / 64 + i) % 26);
}

// Where "Hold" pages wait: closed, they wait until the test opens it, but never longer than
// 10 s, so that a test that fails before opening it still ends. Shared by the whole process.
class HoldGate {
 public:
  static HoldGate& instance() {
    static HoldGate gate;
    return gate;
  }
  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
};

class HelloPage : public Object {
 public:
  std::span<const MethodInfo> methods() const override {
    using Args = std::vector<Variant>;
    static const std::vector<MethodInfo> table = {
        bindMethod<HelloPage>("OnStartPage", {{"ctx", ParamType::Variant, true}},
                              [](HelloPage& p, Args& a) {
                                p.context_ =
                                    std::dynamic_pointer_cast<ScriptingContext>(a[0].object());
                              }),
        bindMethod<HelloPage>("OnEndPage", {}, [](HelloPage& p, Args&) { p.context_.reset(); }),
        bindMethod<HelloPage>("Hello", {}, [](HelloPage& p, Args&) { p.write(); }),
        bindMethod<HelloPage>("Big", {},
                              [](HelloPage& p, Args&) {
                                std::string text(kBigPageBytes, ' ');
                                for (size_t i = 0; i < text.size(); ++i) text[i] = bigPageByte(i);
                                p.context_->response()->write(text);
                              }),
        bindMethod<HelloPage>("Sleep", {},
                              [](HelloPage& p, Args&) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                p.write();
                              }),
        bindMethod<HelloPage>("Hold", {},
                              [](HelloPage& p, Args&) {
                                HoldGate::instance().pass();
                                p.write();
                              }),
    };
    return table;
  }

 private:
  void write() { context_->response()->write(std::string(kHelloText)); }
  std::shared_ptr<ScriptingContext> context_;
};

// A registry with "Test.Hello" and the routes "/hello.asp", "/sleep.asp", "/hold.asp" and
// "/big.asp".
inline void registerHelloPages(Registry& registry) {
  registry.add("Test.Hello", [] { return std::make_shared<HelloPage>(); });
}

inline std::vector<Route> helloRoutes() {
  return {{"/hello.asp", "Test.Hello", "Hello", {}},
          {"/sleep.asp", "Test.Hello", "Sleep", {}},
          {"/hold.asp", "Test.Hello", "Hold", {}},
          {"/big.asp", "Test.Hello", "Big", {}}};
}

}  // namespace orvo::testing
