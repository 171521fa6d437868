// The component object: construction, page binding (OnStartPage/OnEndPage), the bound host
// objects and registration by programmatic identifier.
#include "component/graph.h"

#include "component/settings.h"
#include "platform/error.h"

namespace orvo {

namespace {

// "/srv/orvo//" becomes "/srv/orvo", so a path can be joined with one "/". A lone "/" stays, as
// does an empty text.
std::string withoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Turns a missing host object into the component's own error in place of a null dereference.
template <typename T>
T& bound(const std::shared_ptr<T>& object) {
  if (!object) raise(errc::kObjectNotSet);
  return *object;
}

}  // namespace

Graph::Graph(std::string folder, std::optional<Markup> markup)
    : folder_(withoutTrailingSeparator(std::move(folder))), fixedMarkup_(markup) {}

// Binds the page's objects. An object of another type raises a type mismatch; a value that is no
// object, or a null one, raises object not set.
void Graph::OnStartPage(Variant& PassedScriptingContext) {
  auto context = std::dynamic_pointer_cast<orvo::ScriptingContext>(PassedScriptingContext.object());
  if (!context)
    raise(PassedScriptingContext.isObject() ? errc::kTypeMismatch : errc::kObjectNotSet);
  ScriptingContext = context;
  Application = context->application();
  Request = context->request();
  Response = context->response();
  Server = context->server();
  Session = context->session();
  storePath = folder_ + "/orvo.mdb";
  versionText = "1.0";
  // Has to follow the bindings above, since session() raises while Session is null.
  if (needsSettings(session())) copySettings(session(), pageSettings());
}

// Drops what belongs to the page, the cached settings and markup included, so the next page reads
// them afresh. The folder and the fixed markup stay.
void Graph::OnEndPage() {
  ScriptingContext.reset();
  Application.reset();
  Request.reset();
  Response.reset();
  Server.reset();
  Session.reset();
  storeConn.reset();
  chartConn.reset();
  dataConn.reset();
  rs.reset();
  chartRs.reset();
  storePath.clear();
  versionText.clear();
  pageMarkup_.reset();
  pageSettings_.reset();
}

bool Graph::IsLoggedIn() const { return isLoggedIn(session()); }

// A markup given at construction wins over settings and browser. Otherwise the choice is made on
// first use and holds until OnEndPage.
Markup Graph::chartMarkup() {
  if (fixedMarkup_) return *fixedMarkup_;
  if (!pageMarkup_) {
    // A Graph driven without a bound request (no browser) has no User-Agent.
    pageMarkup_ = chooseMarkup(pageSettings().markup,
                               Request ? Request->serverVariables("HTTP_USER_AGENT") : "");
  }
  return *pageMarkup_;
}

// Read once per page, so an edit of the file in mid-page has no effect. The reference is good
// until OnEndPage.
const PageSettings& Graph::pageSettings() {
  if (!pageSettings_) pageSettings_ = currentPageSettings(settingsPath(folder_));
  return *pageSettings_;
}

orvo::Request& Graph::request() const { return bound(Request); }
orvo::Response& Graph::response() const { return bound(Response); }
orvo::Session& Graph::session() const { return bound(Session); }
orvo::Server& Graph::server() const { return bound(Server); }

// The factory keeps its own copy of the folder and makes a new Graph per call, so objects share no
// page state.
void registerGraph(Registry& registry, std::string folder, std::optional<Markup> markup) {
  registry.add(std::string(kGraphProgId), [folder = std::move(folder), markup] {
    return std::make_shared<Graph>(folder, markup);
  });
}

}  // namespace orvo
