// The page runner: runs one page the way both hosts do. It owns the scripting context of
// one request and every object created during it, calls the page's method by name through
// late binding, and ends the page: OnEndPage of every object it created, then the buffered
// output, with an error block appended when an error left the method.
//
// Thread safety: a Page and the objects it creates belong to the one worker thread that runs
// it; the Registry, Session and Application it is given may be shared with other pages.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch.h"
#include "platform/host.h"
#include "platform/page_bounds.h"
#include "platform/page_objects.h"

namespace orvo {

// A host route: the path it answers, what it creates, the method it calls and the request
// fields (read as Request(key)) that become the method's arguments, in order. A field the
// request does not have is passed as Empty, as a page script passes a missing field.
struct Route {
  std::string path;
  std::string progId;
  std::string method;
  std::vector<std::string> argumentFields;
  // What makes a request to the route change something: any POST when postChanges is set,
  // and a request whose query string gives one of these fields this exact value (such as
  // a=del). A host refuses such a request when a browser sent it from another site's page.
  bool postChanges = false;
  std::vector<std::pair<std::string, std::string>> changingQueries{};
  // Headers added to every answer of the route's pages.
  std::vector<std::pair<std::string, std::string>> headers{};
  // The route's answers carry an entity tag of their bytes, and a request naming it in
  // If-None-Match gets 304 (chart pages and images).
  bool tagged = false;
};

// The route of `routes` answering `path` (matched without regard to case), or nullptr.
const Route* findRoute(std::span<const Route> routes, std::string_view path);

struct PageError {
  int32_t number = 0;
  std::string description;
};

struct PageResult {
  std::string body;  // what the page wrote, with the error block when it failed
  std::optional<PageError> error;
  std::vector<std::string> logLines;  // what the page asked the host to log
  // The answer's status and media type as the page set them (Response::setStatus and
  // setContentType). An empty contentType is the host's HTML page, sent in the host's
  // charset; any other is data, sent as the bytes of `body` with that Content-Type. When an
  // error left the page, status is 500 and contentType "": the body is the HTML page with
  // its error block, whatever the page had set.
  int status = 200;
  std::string contentType;
};

// The host's short error block: the error number (as the platform shows it, in hex) and
// the description, HTML-escaped.
std::string errorBlock(const PageError& error);

class Page {
 public:
  Page(const Registry& registry, std::shared_ptr<Request> request, std::shared_ptr<Session> session,
       std::shared_ptr<Application> application);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Creates route.progId, calls route.method with the route's fields, ends the page.
  PageResult run(const Route& route);
  // Limits what the page holds, its output and what it reads and builds, to `bytes` (0: no
  // limit; see PageBounds and PageResponse::limit). Call before run().
  void limitOutput(size_t bytes) { bounds_.limitBytes(bytes); }
  // Ends the page with kPageTimedOut once `time` has passed from now (0: no deadline; see
  // PageBounds::limitTime). Call before run().
  void limitTime(std::chrono::milliseconds time) { bounds_.limitTime(time); }
  // The page's bounds, current on this thread while run() runs.
  PageBounds& bounds() { return bounds_; }

  // The page's context, for callers that drive a page by hand (tests).
  const std::shared_ptr<ScriptingContext>& context() const { return context_; }
  // Server.CreateObject of this page.
  Variant createObject(std::string_view progId);
  // Ends the page: OnEndPage of every created object in creation order (an error there is
  // recorded like a method's), then returns the output. Runs once; later calls return "".
  PageResult finish(std::optional<PageError> error = std::nullopt);

 private:
  class Context;
  class PageServer;

  const Registry& registry_;
  PageBounds bounds_;
  std::shared_ptr<PageResponse> response_;
  std::shared_ptr<ScriptingContext> context_;
  std::vector<std::shared_ptr<Object>> created_;
  bool finished_ = false;
};

}  // namespace orvo
