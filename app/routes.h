// What an installation's site holds, as data for the hosts: the script pages (the HTTP host
// and `orvo-graph render` both run their pages from this one table), the start page and the
// files built into the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/settings.h"
#include "platform/http/http_host.h"
#include "platform/page.h"

namespace orvo {

// "/index.asp" (the console), "/tu_dll.asp" (one chart, from the query fields id_tu, time1,
// time2, str1, str2, int1, int2) and "/field_dll.asp" (the query workbench), served by
// "Orvo_Graph.Graph"; "/chart.svg", "/chart.png" and "/chart.csv" (the same chart as data,
// from the same fields, and "scale" for the PNG), served by "Orvo_Graph.ChartImage". Those
// three set their status and media type (PageResult::status, contentType).
const std::vector<Route>& hostRoutes();

// Registers every object hostRoutes() creates ("Orvo_Graph.Graph", "Orvo_Graph.ChartImage")
// for the installation `folder`; `markup`, when given, fixes the markup of the chart pages.
void registerSiteObjects(Registry& registry, const std::string& folder,
                         std::optional<Markup> markup = std::nullopt);

// The route of hostRoutes() answering `path` (matched without regard to case), or nullptr.
const Route* findRoute(std::string_view path);

// The page "/" leads to: the console.
inline constexpr std::string_view kStartPage = "/index.asp";

// The files the HTTP host serves from the program for the installation `folder`: the header
// image /bg1.gif and the console's notice script at NoticeScriptUrl (see notice_script.h).
std::vector<BuiltInFile> builtInFiles(const std::string& folder);

}  // namespace orvo
