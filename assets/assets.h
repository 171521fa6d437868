// Files of assets/ built into the program, so that an installation needs nothing beside it.
#pragma once

#include <string_view>

namespace orvo::assets {

// assets/schema.sql: the one definition of the chart store.
extern const std::string_view kSchemaSql;
// assets/schema_postgresql.sql and schema_mariadb.sql: the same store on a database server,
// with its store version and the console's login failures.
extern const std::string_view kPostgresSchemaSql;
extern const std::string_view kMariadbSchemaSql;
// assets/system.ini.in: the settings file of a new installation (UTF-8, "@PASSWORD@" stands
// for the administrator password).
extern const std::string_view kSystemIniTemplate;

// assets/demo.sql: the demo data source demo.db.
extern const std::string_view kDemoSql;
// assets/demo_charts.sql: one sample chart of every kind, inserted into a new store.
extern const std::string_view kDemoChartsSql;
// assets/bg1.gif: the background image of the console's header cells.
extern const std::string_view kBg1Gif;

}  // namespace orvo::assets
