// The host route table.
#include "app/routes.h"

#include <string>

#include "component/graph.h"
#include "platform/text.h"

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

const Route* findRoute(std::string_view path) {
  for (const Route& route : hostRoutes()) {
    if (equalsNoCase(route.path, path)) return &route;
  }
  return nullptr;
}

}  // namespace orvo
