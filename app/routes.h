// What an installation's site holds, as data for the hosts: the script pages (the HTTP host
// and `orvo-graph render` both run their pages from this one table), the start page and the
// files built into the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_host.h"
#include "platform/page.h"

namespace orvo {

// "/index.asp" (the console), "/tu_dll.asp" (one chart, from the query fields id_tu, time1,
// time2, str1, str2, int1, int2) and "/field_dll.asp" (the query workbench), all served by
// "Orvo_Graph.Graph".
const std::vector<Route>& hostRoutes();

// The route of hostRoutes() answering `path` (matched without regard to case), or nullptr.
const Route* findRoute(std::string_view path);

// The page "/" leads to: the console.
inline constexpr std::string_view kStartPage = "/index.asp";

// The files the HTTP host serves from the program for the installation `folder`: the header
// image /bg1.gif and the console's notice script at NoticeScriptUrl (see notice_script.h).
std::vector<BuiltInFile> builtInFiles(const std::string& folder);

}  // namespace orvo
