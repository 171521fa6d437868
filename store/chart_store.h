// The chart store: its connection string (the local orvo.mdb or a server) and the statements
// run against it.
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

// The connection string of the store at `storePath` (no quotes around the path).
std::string storeConnectionString(const std::string& storePath);

// The connection string of the store of the installation `folder` as its settings file gives
// it now: the setting `store`, else the local file orvo.mdb. One stat of the settings file.
std::string installationStoreConnection(const std::string& folder);

// "Select * From 图表 where id=" followed by the id in decimal.
std::string selectChartById(int32_t id);

}  // namespace orvo
