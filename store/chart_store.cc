// The store's connection string and statements, and the store operations of the component:
// the administrator's connection (GetConn), deleting a definition (del) and the list of ids
// (SayHello1).
#include "store/chart_store.h"

#include "component/graph.h"
#include "platform/convert.h"

namespace orvo {

std::string storeConnectionString(const std::string& storePath) {
  return "provider=microsoft.jet.oledb.4.0; data source=" + storePath;
}

std::string selectChartById(int32_t id) {
  return "Select * From 图表 where id=" + std::to_string(id);
}

Variant Graph::GetConn() {
  if (!IsLoggedIn()) return Variant(std::shared_ptr<Object>());  // Nothing
  storeConn = std::make_shared<Connection>();
  openWithClientCursor(*storeConn, storeConnectionString(storePath));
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
  rs->open("Select * From 图表 ", connection, kOpenKeyset, kLockReadOnly, -1);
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
