// The site of an installation: its routes, start page and built-in files.
#include "app/routes.h"

#include <string>

#include "assets/assets.h"
#include "component/graph.h"

namespace orvo {

const std::vector<Route>& hostRoutes() {
  static const std::vector<Route> routes = {
      {"/index.asp", std::string(kGraphProgId), "index", {}},
      {"/tu_dll.asp",
       std::string(kGraphProgId),
       "tu",
       {"id_tu", "time1", "time2", "str1", "str2", "int1", "int2"}},
      {"/field_dll.asp", std::string(kGraphProgId), "field", {}},
  };
  return routes;
}

const Route* findRoute(std::string_view path) { return findRoute(hostRoutes(), path); }

std::vector<BuiltInFile> builtInFiles() { return {{"/bg1.gif", "image/gif", assets::kBg1Gif}}; }

}  // namespace orvo
