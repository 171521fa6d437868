// serve's open-file limit: raised to the hard limit at start, and the connection limit kept
// within it, so that accepting never runs out of descriptors before the host can make room.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "app/serve_command.h"

namespace orvo {
namespace {

TEST(ServeLimits, TheSoftOpenFileLimitIsRaisedToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  if (before.rlim_max == RLIM_INFINITY || before.rlim_max < 512) {
    GTEST_SKIP() << "no finite hard limit of open files above 512";
  }
  rlimit lowered = before;
  lowered.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  EXPECT_EQ(raiseOpenFileLimit(), before.rlim_max);
  rlimit after{};
  getrlimit(RLIMIT_NOFILE, &after);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  setrlimit(RLIMIT_NOFILE, &before);
}

TEST(ServeLimits, ConnectionsLeaveRoomForTheFilesOfTheHost) {
  const struct Case {
    size_t files, wanted, connections;
  } cases[] = {
      {1048576, 1024, 1024}, {20000, 100000, 19936}, {1024, 1024, 960}, {1088, 1024, 1024},
      {1089, 1024, 1024},    {100, 1024, 50},        {1, 1024, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(connectionsWithin(c.files, c.wanted), c.connections) << c.files << " " << c.wanted;
  }
}

}  // namespace
}  // namespace orvo
