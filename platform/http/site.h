// What the host answers to a whole request, whatever connection it came on: the routes'
// pages (run on the page workers), "/" to the start page, the built-in files, the static
// files of the web root, 404 for anything else and 405 for a method a path does not take.
// A request that would change something of a route's (see Route) is refused with 403 when a
// browser sent it from another site's page.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/http/http_host.h"
#include "platform/http/http_message.h"
#include "platform/http/page_answer.h"
#include "platform/http/page_workers.h"
#include "platform/http/request_metrics.h"
#include "platform/http/session_store.h"
#include "platform/http/static_file_cache.h"

namespace orvo {

class Site {
 public:
  // `registry`, `workers` and `metrics` must outlive the site; `options.log` must be set.
  Site(const Registry& registry, std::vector<Route> routes, const HttpHostOptions& options,
       PageWorkers& workers, const RequestMetrics& metrics);

  using Done = std::function<void(HttpResponse answer)>;

  // Answers `request` (its body read whole): `done` gets the answer, not yet finished (see
  // finishAnswer), exactly once: on a worker thread for a page that runs, on the calling
  // thread for anything else (a kept answer included). `request` must stay valid until then.
  // `done` must not throw; when answer() throws, `done` was not called and will not be.
  // Safe from several threads at once.
  void answer(const HttpRequest& request, const ConnectionAddresses& addresses, Done done);

  // See HttpHost::setCacheLimits.
  void setCacheLimits(std::chrono::seconds lifetime, size_t bytes);

 private:
  HttpResponse answerFile(const HttpRequest& request, const std::string& path);
  // The health probe's answer: 200 "ok", or 503 with why not.
  HttpResponse healthAnswer(const HttpRequest& request) const;
  // The /metrics page, or 403 for a client that may not read it.
  HttpResponse answerMetrics(const HttpRequest& request, const ConnectionAddresses& client);
  const BuiltInFile* findBuiltInFile(std::string_view path) const;
  // True when the request would change something of the route's (see Route).
  bool changesSomething(const Route& route, const HttpRequest& request) const;

  const std::vector<Route> routes_;
  const std::string startPage_;
  const std::vector<BuiltInFile> builtInFiles_;
  StaticFileCache staticFiles_;
  const std::function<void(std::string_view)> log_;
  const std::function<std::string()> health_;
  const std::vector<std::string> trustedProxies_;
  const PageCharset charset_;
  SessionStore sessions_;
  PageAnswers pages_;
  PageWorkers& workers_;
  // Pages a worker runs, counted until the page's answer is made (before it is handed on, so
  // that a client holding its answer no longer finds its page running).
  MetricGauge pagesRunning_;
  const RequestMetrics& metrics_;
  const bool metricsServed_;
  const std::vector<std::string> metricsClients_;
};

}  // namespace orvo
