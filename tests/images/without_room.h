// A drawing run in a child process whose address space leaves no room for a large picture, to
// see that running out of memory is refused as such instead of ending the process.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/error.h"

namespace orvo::testing {

// How a drawing ended in the child: refused as out of memory, another script error, another
// exception, drawn after all, the limit not set, or the child not exiting by itself.
enum class WithoutRoom { kOutOfMemory = 0, kOtherError, kOtherException, kDrawn, kNoLimit, kDied };

// Runs `draw` in a forked child whose address space is limited to what the process holds now
// plus 64 MiB (too little for 8000 x 8000 pixels, 256 MB). Load the libraries the drawing
// needs before calling: the child cannot.
inline WithoutRoom drawWithoutRoom(const std::function<void()>& draw) {
  const pid_t child = fork();
  if (child < 0) return WithoutRoom::kDied;
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t room =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
    const rlimit limit{room, room};
    WithoutRoom outcome = WithoutRoom::kNoLimit;
    if (setrlimit(RLIMIT_AS, &limit) == 0) {
      try {
        draw();
        outcome = WithoutRoom::kDrawn;
      } catch (const ScriptError& e) {
        outcome =
            e.number() == errc::kOutOfMemory ? WithoutRoom::kOutOfMemory : WithoutRoom::kOtherError;
      } catch (...) {
        outcome = WithoutRoom::kOtherException;
      }
    }
    _exit(static_cast<int>(outcome));
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return WithoutRoom::kDied;
  return static_cast<WithoutRoom>(WEXITSTATUS(status));
}

}  // namespace orvo::testing
