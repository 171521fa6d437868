// The demo installation: a SQLite data source demo.db with a few plausible tables and one
// sample chart of every kind in the chart store.
#pragma once

#include <string>

namespace orvo {

// Adds demo.db to the installation `folder` and the sample charts to its orvo.mdb. Returns
// "" on success, else why it failed. An existing demo.db is never overwritten.
std::string addDemo(const std::string& folder);

// Adds demo.db alone.
std::string addDemoData(const std::string& folder);

// Adds demo.db and the sample charts to the server store `store` (with the ids they have in
// a new file store).
std::string addDemoOnServer(const std::string& folder, const std::string& store);

}  // namespace orvo
