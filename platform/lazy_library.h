// A shared library opened on first use instead of at start-up: the program links only what
// every command needs, and a library that only some requests use (librsvg for PNG images,
// unixODBC for ODBC data sources) costs nothing until one of them comes. The first call of
// function() opens the library by its soname through the dynamic loader and resolves every
// named function at once; later calls only read the table.
//
// Thread safety: function() may be called from several threads at once; the first calls wait
// for one opening (std::call_once). An object is meant to live in static storage for the
// life of the process: its constructor is constexpr, its destructor trivial (the library is
// never closed, so a function pointer handed out stays valid until exit).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

namespace orvo {

class LazyLibrary {
 public:
  // `soname`: the file name the dynamic loader looks up (e.g. "libodbc.so.2"). `names`: the
  // functions to resolve; `slots` receives their addresses in the same order and must be as
  // long. `errorNumber` and `missingText` make the error of a library that cannot be used:
  // the description is `missingText` followed by the loader's reason in parentheses. The
  // texts and both spans must outlive the object (string literals and static arrays).
  constexpr LazyLibrary(const char* soname, std::span<const char* const> names,
                        std::span<void*> slots, int32_t errorNumber, const char* missingText)
      : soname_(soname),
        names_(names),
        slots_(slots),
        errorNumber_(errorNumber),
        missingText_(missingText) {}

  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The address of names[index], opening the library on the first call. Raises a ScriptError
  // (errorNumber, missingText plus the reason) when the library cannot be opened or lacks one
  // of the names; every later call raises the same error, the opening is not tried again.
  void* function(size_t index) {
    std::call_once(opened_, [this] { open(); });
    if (!usable_) fail();
    return slots_[index];
  }

 private:
  void open() noexcept;
  void noteReason(const char* first, const char* second) noexcept;
  [[noreturn]] void fail() const;

  const char* soname_;
  std::span<const char* const> names_;
  std::span<void*> slots_;
  int32_t errorNumber_;
  const char* missingText_;
  std::once_flag opened_;
  bool usable_ = false;
  // The loader's reason, kept in the object itself so that it needs no destructor.
  char reason_[512] = {};
};

}  // namespace orvo

// The function table of one LazyLibrary, from an X-macro `LIST(X)` that names its functions:
// an index k_<name> for each (enum LazyFunction), their names in that order
// (kLazyFunctionNames) and the slots their addresses go to (lazyFunctionSlots). Used once per
// library, inside the unnamed namespace of its forwarding file.
#define ORVO_LAZY_FUNCTION_INDEX(name) k_##name,
#define ORVO_LAZY_FUNCTION_NAME(name) #name,
#define ORVO_LAZY_FUNCTION_TABLE(LIST)                                              \
  enum LazyFunction : size_t { LIST(ORVO_LAZY_FUNCTION_INDEX) kLazyFunctionCount }; \
  constexpr std::array<const char*, kLazyFunctionCount> kLazyFunctionNames = {      \
      LIST(ORVO_LAZY_FUNCTION_NAME)};                                               \
  std::array<void*, kLazyFunctionCount> lazyFunctionSlots{};
