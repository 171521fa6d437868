// An installation served by the real HTTP host on 127.0.0.1 (pages in UTF-8), its charts
// stored by the test, a SQLite data source data.db beside the store, and the chart and
// workbench pages of a chart.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/routes.h"
#include "component/settings_file.h"
#include "platform/text.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"
#include "tests/support/test_servers.h"

namespace orvo::testing {

// The data source string of the SQLite file data.db in the installation folder.
inline constexpr char kSqliteDataSource[] = "provider=sqlite; data source=$path_ky$data.db";

// What one chart page answered: the status and the page in UTF-8.
struct ChartAnswer {
  int status = 0;
  std::string body;
};

// Percent-encodes every byte but letters and digits.
inline std::string percentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

class ChartSite {
 public:
  ChartSite()
      : registry_(siteObjects(inst_.folder())),
        server_(registry_, hostRoutes(), options(inst_.folder())) {}

  const Installation& installation() const { return inst_; }
  RunningHost& host() { return server_; }

  // Writes system.ini anew with the forbidden-word list `list` (GBK, as init writes it).
  void setForbiddenWords(const std::string& list) const {
    std::ofstream ini(inst_.folder() + "/system.ini", std::ios::trunc);
    ini << utf8ToGbk("[配置信息]\nSystem_pass=" + inst_.password() + "\nforbid=" + list + "\n");
    ini.close();
    forgetSettingsLook(inst_.folder() + "/system.ini");  // rewritten by this process
  }

  // Runs a script on data.db.
  void sqliteSql(const std::string& script) const { inst_.exec(script, "data.db"); }

  // Stores a chart and returns its id.
  int storeChart(const std::string& dataSource, const std::string& statement, int kind) {
    const int id = ++lastId_;
    inst_.exec("INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型, time_ky1, "
               "time_ky2, str_ky1, str_ky2, int_ky1, int_ky2) VALUES (" +
               std::to_string(id) + ", '销售 \"额\"', " + sqlLiteral(dataSource) + ", " +
               sqlLiteral(statement) + ", 10, 20, 400, 300, " + std::to_string(kind) +
               ", '2026-01-01', '2026-12-31', " + sqlLiteral(kRegion) + ", '', 0, 0)");
    return id;
  }

  // The chart page of chart `id` with the tag values stored with it, over HTTP.
  ChartAnswer chartPage(int id) { return chartAt("/tu_dll.asp", id, kRegion); }

  // `path` (the chart page or an image such as /chart.csv) of chart `id` with the stored
  // times and `str1` as the first text value, over HTTP.
  ChartAnswer chartAt(const std::string& path, int id, const std::string& str1) {
    auto r = server_.client().Get(
        path + "?id_tu=" + std::to_string(id) +
        "&time1=2026-01-01&time2=2026-12-31&str1=" + percentEncoded(str1) + "&str2=&int1=0&int2=0");
    if (!r) return {};
    return {r->status, r->body};
  }

  // The workbench page of chart `id` as the logged-in administrator sees it, with the tag
  // values of chartPage() (in-memory host).
  std::string workbenchPage(int id) const {
    GraphPage page(inst_, visitorSession(inst_.password()), KeyValues{{"id", std::to_string(id)}},
                   KeyValues{{"time_ky1", "2026-01-01"},
                             {"time_ky2", "2026-12-31"},
                             {"str_ky1", kRegion}});
    page.graph().field();
    return page.finish();
  }

  // The region the stored charts' "$str_ky1$" selects: a quote and Chinese text.
  static constexpr char kRegion[] = "华东's";

 private:
  // The objects of the site's pages: the chart component and the chart images.
  static Registry siteObjects(const std::string& folder) {
    Registry registry;
    registerSiteObjects(registry, folder);
    return registry;
  }

  static HttpHostOptions options(const std::string& folder) {
    HttpHostOptions o;
    o.installationFolder = folder;
    o.charset = PageCharset::kUtf8;
    return o;
  }

  Installation inst_;
  Registry registry_;
  RunningHost server_;
  int lastId_ = 0;
};

}  // namespace orvo::testing
