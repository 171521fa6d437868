// The store's connection string and statements, and the store operations of the component:
// the administrator's connection (GetConn), deleting a definition (del) and the list of ids
// (SayHello1). They run the same statements on the local file and on a server store.
#include "store/chart_store.h"

#include "component/graph.h"
#include "component/settings.h"
#include "platform/convert.h"

namespace orvo {

std::string storeConnectionString(const std::string& storePath) {
  return "provider=microsoft.jet.oledb.4.0; data source=" + storePath;
}

std::string installationStoreConnection(const std::string& folder) {
  const std::string setting = currentPageSettings(settingsPath(folder))->store;
  return setting.empty() ? storeConnectionString(folder + "/orvo.mdb") : setting;
}

std::string selectChartById(int32_t id) {
  return "Select * From 图表 where id=" + std::to_string(id);
}

std::string Graph::storeConnection() {
  const std::string& setting = pageSettings().store;
  return setting.empty() ? storeConnectionString(storePath) : setting;
}

Variant Graph::GetConn() {
  if (!IsLoggedIn()) return Variant(std::shared_ptr<Object>());  // Nothing
  storeConn = std::make_shared<Connection>();
  openWithClientCursor(*storeConn, storeConnection());
  return Variant(std::shared_ptr<Object>(storeConn));
}

void Graph::del() {
  if (!IsLoggedIn()) {
    response().write("失败，没有权限！");
    return;
  }
  std::string id = request().queryString("id");
  rs = std::make_shared<Recordset>();
  if (!id.empty()) {
    // The statement gets the decimal text of the converted id, never the caller's text.
    int32_t key = CLng(Variant(std::move(id)));
    rs->open("delete From 图表 where id=" + std::to_string(key), GetConn(), kOpenKeyset,
             kLockOptimistic, -1);
  }
  if (storeConn && storeConn->isOpen()) storeConn->close();
}

void Graph::SayHello1() {
  Variant connection = GetConn();
  rs = std::make_shared<Recordset>();
  // In id order on every engine: a server gives rows in no order of its own.
  rs->open("Select * From 图表 order by id", connection, kOpenKeyset, kLockReadOnly, -1);
  std::string ids;
  while (!rs->eof()) {
    ids = CStr(rs->field("id").value());
    ids += ',';
    response().write(ids);
    rs->moveNext();
  }
  rs->close();
  if (storeConn) storeConn->close();
}

}  // namespace orvo
