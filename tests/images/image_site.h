// A real installation with a SQLite data source beside the component, and the chart image
// routes run on it in pages of the in-memory host, as the hosts run them.
#pragma once

#include <memory>
#include <string>

#include "app/routes.h"
#include "platform/page.h"
#include "platform/page_objects.h"
#include "platform/text.h"
#include "tests/support/installation.h"

namespace orvo::testing {

inline const std::string kImageDataSource =
    "provider=microsoft.jet.oledb.4.0; data source=$path_ky$data.db";

class ImageSite {
 public:
  ImageSite() { registerSiteObjects(registry_, inst_.folder()); }

  Installation& installation() { return inst_; }

  // Stores chart `id` of `kind` drawing `sql` from data.db at 10,20 with 300x200.
  void addChart(int id, int kind, const std::string& sql, const std::string& title = "Sales") {
    inst_.exec("INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (" +
               std::to_string(id) + ", '" + title + "', '" + kImageDataSource + "', '" +
               replaceAll(sql, "'", "''") + "', 10, 20, 300, 200, " + std::to_string(kind) + ")");
  }

  // Runs `path` ("/chart.svg", "/tu_dll.asp", ...) with the query `query` for a visitor with
  // `session` (not logged in by default).
  PageResult run(const std::string& path, KeyValues query,
                 std::shared_ptr<PageSession> session = std::make_shared<PageSession>()) {
    Page page(registry_, std::make_shared<PageRequest>(std::move(query)), std::move(session),
              std::make_shared<PageApplication>());
    return page.run(*findRoute(path));
  }

 private:
  Installation inst_;
  Registry registry_;
};

}  // namespace orvo::testing
