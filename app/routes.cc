// The site of an installation: its routes, start page and built-in files.
#include "app/routes.h"

#include <string>

#include "app/notice_script.h"
#include "assets/assets.h"
#include "component/graph.h"
#include "console/installation_settings.h"
#include "images/chart_image.h"

namespace orvo {

namespace {

const std::vector<std::string> kChartFields = {"id_tu", "time1", "time2", "str1",
                                               "str2",  "int1",  "int2"};

std::vector<std::pair<std::string, std::string>> consoleHeaders() {
  return {{"Content-Security-Policy", "frame-ancestors 'self'"},
          {"X-Content-Type-Options", "nosniff"}};
}

}  // namespace

const std::vector<Route>& hostRoutes() {
  static const std::vector<Route> routes = {
      // The console: logins and saves are posts, deletes and logouts links; none may come
      // from another site's page, and no other site may frame it.
      {"/index.asp",
       std::string(kGraphProgId),
       "index",
       {},
       true,
       {{"a", "del"}, {"a", "out"}},
       consoleHeaders()},
      // Charts: their answers carry an entity tag and may be kept by the answer cache.
      {"/tu_dll.asp", std::string(kGraphProgId), "tu", kChartFields, false, {}, {}, true},
      // The workbench runs the statement it is posted; only the editor's own form may post it.
      {"/field_dll.asp", std::string(kGraphProgId), "field", {}, true, {}, consoleHeaders()},
      {"/chart.svg", std::string(kChartImageProgId), "svg", kChartFields, false, {}, {}, true},
      {"/chart.png", std::string(kChartImageProgId), "png", kChartFields, false, {}, {}, true},
      {"/chart.csv", std::string(kChartImageProgId), "csv", kChartFields, false, {}, {}, true},
  };
  return routes;
}

void registerSiteObjects(Registry& registry, const std::string& folder,
                         std::optional<Markup> markup) {
  registerGraph(registry, folder, markup);
  registerChartImage(registry, folder);
}

const Route* findRoute(std::string_view path) { return findRoute(hostRoutes(), path); }

std::vector<BuiltInFile> builtInFiles(const std::string& folder) {
  return {
      {"/bg1.gif", "image/gif", [] { return std::string(assets::kBg1Gif); }},
      // Short-lived, so that an operator's new notice shows soon.
      {std::string(NoticeScriptUrl), "text/javascript; charset=utf-8",
       [folder] { return noticeScript(folder); }, "max-age=60"},
  };
}

}  // namespace orvo
