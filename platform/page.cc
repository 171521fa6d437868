// One page: its context, Server.CreateObject with page binding, the call of the page's
// method and the page end.
#include "platform/page.h"

#include <cstdio>
#include <exception>

#include "platform/error.h"
#include "platform/page_text_pool.h"
#include "platform/text.h"

namespace orvo {

namespace {

// Lets OnStartPage and OnEndPage stay optional: createObject and finish ask here first and skip
// the call for an object that does not list the method.
bool hasMethod(const Object& object, std::string_view name) {
  for (const auto& m : object.methods()) {
    if (equalsNoCase(m.name, name)) return true;
  }
  return false;
}

}  // namespace

// Scans in order, so the first of two routes with the same path wins. The pointer refers into the
// caller's storage and is good only while that storage stays put.
const Route* findRoute(std::span<const Route> routes, std::string_view path) {
  for (const Route& route : routes) {
    if (equalsNoCase(route.path, path)) return &route;
  }
  return nullptr;
}

class Page::Context : public ScriptingContext {
 public:
  std::shared_ptr<orvo::Application> application() const override { return application_; }
  std::shared_ptr<orvo::Request> request() const override { return request_; }
  std::shared_ptr<orvo::Response> response() const override { return response_; }
  std::shared_ptr<orvo::Server> server() const override { return server_; }
  std::shared_ptr<orvo::Session> session() const override { return session_; }

  std::shared_ptr<orvo::Application> application_;
  std::shared_ptr<orvo::Request> request_;
  std::shared_ptr<orvo::Response> response_;
  std::shared_ptr<orvo::Server> server_;
  std::shared_ptr<orvo::Session> session_;
};

class Page::PageServer : public Server {
 public:
  explicit PageServer(Page& page) : page_(page) {}
  Variant createObject(std::string_view progId) override { return page_.createObject(progId); }

 private:
  // Not an owner: the page has to be alive whenever createObject is called through this server.
  Page& page_;
};

// A number from 0 to 65535 is put into the low half of 800A0000, so 13 shows as 800a000d. Anything
// else keeps its own bits, so -2147467259 shows as 80004005.
std::string errorBlock(const PageError& error) {
  // Platform errors show as 800A00xx, other numbers as the code they are.
  uint32_t code = error.number >= 0 && error.number < 0x10000
                      ? 0x800A0000u | static_cast<uint32_t>(error.number)
                      : static_cast<uint32_t>(error.number);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", code);
  return std::string("\n<font face=\"Arial\" size=2>\n<p>页面运行错误 '") + hex + "'</p>\n<p>" +
         escapeHtml(error.description) + "</p>\n</font>\n";
}

Page::Page(const Registry& registry, std::shared_ptr<Request> request,
           std::shared_ptr<Session> session, std::shared_ptr<Application> application)
    : registry_(registry), response_(std::make_shared<PageResponse>()) {
  response_->bound(&bounds_);
  auto context = std::make_shared<Context>();
  context->application_ = std::move(application);
  context->request_ = std::move(request);
  context->response_ = response_;
  context->server_ = std::make_shared<PageServer>(*this);
  context->session_ = std::move(session);
  context_ = std::move(context);
}

Page::~Page() {
  try {
    PageTextPool::process().giveBack(finish().body);
  } catch (...) {
    // A page that is torn down without finishing has nobody to report to.
  }
  // Whoever still holds the response no longer counts against this page.
  response_->bound(nullptr);
}

Variant Page::createObject(std::string_view progId) {
  std::shared_ptr<Object> object = registry_.create(progId);
  // Recorded before OnStartPage is called, so an object whose OnStartPage raises still gets its
  // OnEndPage in finish.
  created_.push_back(object);
  if (hasMethod(*object, "OnStartPage")) {
    callByName(*object, "OnStartPage", {Variant(std::shared_ptr<Object>(context_))});
  }
  return Variant(object);
}

PageResult Page::run(const Route& route) {
  // What the page's objects read and build is counted against the page, and its clock runs.
  CurrentPageBounds current(&bounds_);
  std::optional<PageError> error;
  try {
    Variant object = createObject(route.progId);
    if (!response_->ended()) {
      std::vector<Variant> args;
      args.reserve(route.argumentFields.size());
      const Request& request = *context_->request();
      for (const auto& field : route.argumentFields) {
        args.push_back(request.contains(field) ? Variant(request.item(field)) : Variant());
      }
      callByName(*object.object(), route.method, args);
    }
  } catch (const ScriptError& e) {
    error = PageError{e.number(), e.description()};
  } catch (const std::exception& e) {
    // Not a script error (out of memory and the like): still the page's error, not a crash.
    error = PageError{errc::kEngine, e.what()};
  }
  return finish(std::move(error));
}

PageResult Page::finish(std::optional<PageError> error) {
  if (finished_) return {};
  // Set before the objects are called, so an OnEndPage that leads back here gets an empty result
  // instead of starting a second round.
  finished_ = true;
  for (auto& object : created_) {
    try {
      if (hasMethod(*object, "OnEndPage")) callByName(*object, "OnEndPage", {});
    } catch (const ScriptError& e) {
      // The first error is the one reported: one from the method outranks those from OnEndPage,
      // and a later one is dropped. Since it is caught inside the loop, the remaining objects
      // still get their call.
      if (!error) error = PageError{e.number(), e.description()};
    }
  }
  created_.clear();
  // The context refers to the page's server, which refers to the page: drop it last.
  PageResult result{response_->takeBody(), std::move(error), response_->takeLogLines(),
                    response_->status(), response_->contentType()};
  if (result.error) {
    // Added to the body already taken out of the response, so neither the output limit nor an
    // ended response can hold the error block back.
    result.body += errorBlock(*result.error);
    result.status = 500;
    result.contentType.clear();
  }
  return result;
}

}  // namespace orvo
