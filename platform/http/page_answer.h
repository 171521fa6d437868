// Running a route's page for an HTTP request and turning its output into the answer: the
// visitor's session and its cookie, the page charset, 500 with the error block when an error
// left the page, and the page error in the log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch.h"
#include "platform/http/form_decoding.h"
#include "platform/http/http_message.h"
#include "platform/http/session_store.h"
#include "platform/page.h"

namespace orvo {

struct PageAnswerOptions {
  PageCharset charset = PageCharset::kGbk;
  std::vector<std::string> bindingSessionKeys;  // see HttpHostOptions
  size_t pageLimit = 0;                         // 0: no limit
  std::function<void(std::string_view)> log;
};

// May be called from several worker threads at once; pages of one session wait for each
// other. `registry` and `sessions` must outlive it.
class PageAnswers {
 public:
  PageAnswers(const Registry& registry, SessionStore& sessions, PageAnswerOptions options);

  // Runs `route` for `request` and gives the answer (not yet finished, see finishAnswer). A
  // C++ exception escaping the page runner is logged and answered with a bare 500.
  HttpResponse answer(const Route& route, const HttpRequest& request,
                      const ConnectionAddresses& addresses);

 private:
  HttpResponse run(const Route& route, const HttpRequest& request,
                   const ConnectionAddresses& addresses);

  const Registry& registry_;
  SessionStore& sessions_;
  const PageAnswerOptions options_;
  const std::shared_ptr<MemApplication> application_ = std::make_shared<MemApplication>();
};

}  // namespace orvo
