// The routes of the page hosts: the script pages an installation serves, as data. The HTTP
// host and `orvo-graph render` both run their pages from this one table.
#pragma once

#include <string_view>
#include <vector>

#include "platform/page.h"

namespace orvo {

// "/index.asp" (the console), "/tu_dll.asp" (one chart, from the query fields id_tu, time1,
// time2, str1, str2, int1, int2) and "/field_dll.asp" (the query workbench), all served by
// "Orvo_Graph.Graph".
const std::vector<Route>& hostRoutes();

// The route answering `path` (matched without regard to case, as the hosts do), or nullptr.
const Route* findRoute(std::string_view path);

}  // namespace orvo
