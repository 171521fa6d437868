// Opening a library on first use: dlopen by soname, dlsym of every function, the reason kept
// for the error of every later call.
#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/error.h"

namespace orvo {

void LazyLibrary::open() noexcept {
  // Lazy binding as at start-up; global, as a library linked at start-up would be, so that
  // what the library itself loads later (ODBC drivers, image loaders) sees the same symbols.
  void* handle = dlopen(soname_, RTLD_LAZY | RTLD_GLOBAL);
  if (!handle) {
    const char* reason = dlerror();
    noteReason(reason ? reason : soname_, "");
    return;
  }
  for (size_t i = 0; i < names_.size(); ++i) {
    slots_[i] = dlsym(handle, names_[i]);
    if (!slots_[i]) {
      noteReason(soname_, names_[i]);
      return;
    }
  }
  usable_ = true;
}

// "first" alone, or "first: no function second" for a function the library lacks; cut to
// the buffer.
void LazyLibrary::noteReason(const char* first, const char* second) noexcept {
  std::snprintf(reason_, sizeof reason_, "%s%s%s", first, *second ? ": no function " : "", second);
}

void LazyLibrary::fail() const {
  raise(errorNumber_, std::string(missingText_) + " (" + reason_ + ")");
}

}  // namespace orvo
