// Files of assets/ built into the program, so that an installation needs nothing beside it.
#pragma once

#include <string_view>

namespace orvo::assets {

// assets/schema.sql: the one definition of the chart store.
extern const std::string_view kSchemaSql;
// assets/system.ini.in: the settings file of a new installation (UTF-8, "@PASSWORD@" stands
// for the administrator password).
extern const std::string_view kSystemIniTemplate;

}  // namespace orvo::assets
