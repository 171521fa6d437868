// The data layer's settings for a one-command process, passed on to the engines that have any.
#include "platform/one_command_data.h"

#include "platform/sqlite/handle_pool.h"
#include "platform/sqlite/one_shot.h"

namespace orvo {

bool prepareDataForOneCommand() { return configureSqliteForOneShot(); }

size_t leaveIdleDataSessionsToTheExit() { return leaveUnwrittenIdleHandlesOpen(); }

}  // namespace orvo
