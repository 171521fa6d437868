// The chart store: the connection string of orvo.mdb and the statements run against it.
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

// The connection string of the store at `storePath` (no quotes around the path).
std::string storeConnectionString(const std::string& storePath);

// "Select * From 图表 where id=" followed by the id in decimal.
std::string selectChartById(int32_t id);

}  // namespace orvo
