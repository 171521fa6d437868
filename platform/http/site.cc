// Routing a request to its answer.
#include "platform/http/site.h"

#include <boost/beast/http/field.hpp>

#include "platform/http/access_log.h"
#include "platform/http/answers.h"
#include "platform/http/form_decoding.h"
#include "platform/http/metrics_page.h"
#include "platform/http/request_origin.h"
#include "platform/http/static_answer.h"
#include "platform/text.h"

namespace orvo {

namespace http = boost::beast::http;

// Chooses what answers a request and hands the result to done. answer() tries the health probe
// first, then the routes, then for GET and HEAD the metrics and answerFile(), and gives 405 when
// the method does not fit. The health check and page runs go to the page workers, while refusals,
// kept answers, metrics and files are answered on the calling thread. Lambdas on a worker hold the
// request by reference, so the caller must keep it until done is called.
Site::Site(const Registry& registry, std::vector<Route> routes, const HttpHostOptions& options,
           PageWorkers& workers, const RequestMetrics& metrics)
    : routes_(std::move(routes)),
      startPage_(options.startPage),
      builtInFiles_(options.builtInFiles),
      staticFiles_(StaticFiles(options.webRoot, options.installationFolder)),
      log_(options.log),
      health_(options.health),
      trustedProxies_(options.trustedProxies),
      charset_(options.charset),
      sessions_(options.sessionTimeout, SessionStore::Clock::now, options.maxSessions),
      pages_(registry, sessions_,
             {options.charset, options.bindingSessionKeys, options.pageLimit, options.log,
              options.cacheLifetime, options.cacheBytes, options.cacheGeneration,
              options.cacheBypass, options.pageTimeout}),
      workers_(workers),
      metrics_(metrics),
      metricsServed_(options.metrics),
      metricsClients_(options.metricsClients) {}

void Site::setCacheLimits(std::chrono::seconds lifetime, size_t bytes) {
  pages_.setCacheLimits(lifetime, bytes);
}

void Site::answer(const HttpRequest& request, const ConnectionAddresses& peer, Done done) {
  std::string_view target(request.target().data(), request.target().size());
  std::string path = percentDecode(pathPart(target), false);
  http::verb method = request.method();
  // With a health check set, GET and HEAD on this path never reach the routes, even if one has the
  // same path.
  if (health_ && path == kHealthPath && (method == http::verb::get || method == http::verb::head)) {
    // The check may wait for the store: on a worker, never on the I/O thread.
    workers_.run([this, &request, done = std::move(done)] { done(healthAnswer(request)); });
    return;
  }
  if (const Route* route = findRoute(routes_, path)) {
    if (method == http::verb::get || method == http::verb::head || method == http::verb::post) {
      ConnectionAddresses addresses = clientAddresses(request, peer, trustedProxies_);
      // Stands before the cache and the worker, so a refused request runs no page. The address
      // logged is the one worked out with trustedProxies_.
      if (changesSomething(*route, request) && fromAnotherSite(request)) {
        log_("cross-site request refused: " + printable(path) + " from " +
             clientForLog(addresses.remoteAddress));
        HttpResponse refused = errorAnswer(403, request.version());
        refused.body() =
            "403 Forbidden: a request from another site's page cannot change the console.\n";
        done(std::move(refused));
        return;
      }
      // A kept answer costs no page: it is given here, without the hop to a worker and back.
      if (std::optional<HttpResponse> kept = pages_.answerFromCache(*route, request)) {
        done(std::move(*kept));
        return;
      }
      // route points into routes_, which is const for the life of the site, so the pointer holds
      // on the worker; addresses is a local and is therefore copied.
      workers_.run([this, route, &request, addresses, done = std::move(done)] {
        pagesRunning_.add(1);
        HttpResponse answer = pages_.answer(*route, request, addresses);
        pagesRunning_.add(-1);
        done(std::move(answer));
      });
      return;
    }
  } else if (method == http::verb::get || method == http::verb::head) {
    // The metrics path is compared without regard to case and comes before the files, so a file of
    // that name is not served while metrics are on.
    if (metricsServed_ && equalsNoCase(path, kMetricsPath)) {
      done(answerMetrics(request, clientAddresses(request, peer, trustedProxies_)));
      return;
    }
    try {
      done(answerFile(request, path));
    } catch (const std::exception& e) {
      // The reason goes to the log only. done is called inside the try, so an exception from it
      // would land here and lead to a second call, which is why it must not throw.
      log_("internal error on " + printable(path) + ": " + e.what());
      done(HttpResponse(http::status::internal_server_error, request.version()));
    }
    return;
  }
  // PUT on a route ends here and is told "GET, HEAD, POST"; POST on a path without a route gets
  // "GET, HEAD", even if no file exists there.
  HttpResponse refused = errorAnswer(405, request.version());
  refused.set(http::field::allow, findRoute(routes_, path) ? "GET, HEAD, POST" : "GET, HEAD");
  done(std::move(refused));
}

HttpResponse Site::answerFile(const HttpRequest& request, const std::string& path) {
  if (path == "/" && !startPage_.empty()) {
    HttpResponse redirect(http::status::found, request.version());
    redirect.set(http::field::location, startPage_);
    return redirect;
  }
  // Built-in files win over a file of the same path in the web root.
  if (const BuiltInFile* file = findBuiltInFile(path)) {
    HttpResponse answer(http::status::ok, request.version());
    answer.set(http::field::content_type, file->contentType);
    answer.set(http::field::cache_control, file->cacheControl);
    answer.body() = file->content();
    return answer;
  }
  return staticFileAnswer(staticFiles_, path, request);
}

HttpResponse Site::healthAnswer(const HttpRequest& request) const {
  std::string problem;
  try {
    problem = health_();
  } catch (const std::exception& e) {
    problem = e.what();
  }
  HttpResponse answer(problem.empty() ? http::status::ok : http::status::service_unavailable,
                      request.version());
  answer.set(http::field::content_type, "text/plain; charset=utf-8");
  answer.set(http::field::cache_control, "no-store");
  answer.body() = problem.empty() ? "ok\n" : problem + "\n";
  return answer;
}

HttpResponse Site::answerMetrics(const HttpRequest& request, const ConnectionAddresses& client) {
  if (!mayReadMetrics(client.remoteAddress, metricsClients_)) {
    HttpResponse refused = errorAnswer(403, request.version());
    refused.body() = "403 Forbidden: the metrics are not served to this address.\n";
    return refused;
  }
  // The figures are read one after another, not as one snapshot. This request runs on no worker,
  // so pagesRunning does not include it.
  HostFigures figures;
  figures.pagesRunning = pagesRunning_.value();
  figures.pagesQueued = workers_.queued();
  figures.cacheHits = pages_.cacheHits();
  figures.cacheMisses = pages_.cacheMisses();
  figures.cacheBytes = pages_.cacheBytes();
  figures.sessions = sessions_.size();
  HttpResponse answer(http::status::ok, request.version());
  answer.set(http::field::content_type, std::string(kMetricsContentType));
  answer.set(http::field::cache_control, "no-store");
  answer.body() = metricsText(metrics_, figures);
  return answer;
}

bool Site::changesSomething(const Route& route, const HttpRequest& request) const {
  if (request.method() == http::verb::post && route.postChanges) return true;
  if (route.changingQueries.empty()) return false;
  // Only the query is examined here, not a posted body. With the pair action=delete in
  // changingQueries, "?action=delete&id=5" gives true and "?action=view" gives false.
  KeyValues query = decodeFields(queryPart(asView(request.target())), charset_);
  for (const auto& [key, value] : route.changingQueries) {
    if (query.contains(key) && query.get(key) == value) return true;
  }
  return false;
}

const BuiltInFile* Site::findBuiltInFile(std::string_view path) const {
  for (const BuiltInFile& file : builtInFiles_) {
    // The pointer leads into builtInFiles_, which is const, so it stays valid as long as the site;
    // the first match wins.
    if (equalsNoCase(file.path, path)) return &file;
  }
  return nullptr;
}

}  // namespace orvo
