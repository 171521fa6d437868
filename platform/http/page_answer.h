// Running a route's page for an HTTP request and turning its output into the answer: the
// visitor's session and its cookie, the page charset, 500 with the error block when an error
// left the page, and the page error in the log.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch.h"
#include "platform/http/answer_cache.h"
#include "platform/http/form_decoding.h"
#include "platform/http/http_message.h"
#include "platform/http/session_store.h"
#include "platform/metrics.h"
#include "platform/page.h"

namespace orvo {

struct PageAnswerOptions {
  PageCharset charset = PageCharset::kGbk;
  std::vector<std::string> bindingSessionKeys;  // see HttpHostOptions
  size_t pageLimit = 0;                         // 0: no limit
  std::function<void(std::string_view)> log;
  // The answer cache (see HttpHostOptions); no answers are kept while cacheLifetime is 0.
  std::chrono::seconds cacheLifetime{0};
  size_t cacheBytes = 0;
  std::function<std::string()> cacheGeneration{};
  std::function<bool(const Session&)> cacheBypass{};
  std::chrono::milliseconds pageTimeout{0};  // 0: no deadline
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
  // The kept answer to `request` when the answer cache holds one and the visitor has no live
  // session (whose turn, idle time and values only a whole run settles), else nothing. It
  // never blocks on a page, so the I/O threads may call it; the answer equals the one
  // answer() would give.
  std::optional<HttpResponse> answerFromCache(const Route& route, const HttpRequest& request);

  // New limits of the answer cache (see AnswerCache::setLimits); a lifetime of 0 turns it off,
  // a later one on again. Safe from any thread.
  void setCacheLimits(std::chrono::seconds lifetime, size_t maxBytes);

  // The cache's figures for /metrics: a request that could be served from the cache counts
  // once, as a hit or as a miss.
  uint64_t cacheHits() const { return cacheHits_.value(); }
  uint64_t cacheMisses() const { return cacheMisses_.value(); }
  size_t cacheBytes() const { return cache_->bytes(); }

 private:
  HttpResponse run(const Route& route, const HttpRequest& request,
                   const ConnectionAddresses& addresses);
  // The cache key of a request, "" when it is not served from or kept in the cache.
  std::string cacheKey(const Route& route, const HttpRequest& request,
                       const Session& session) const;
  // What the page wrote as the answer's media type and bytes: data as it is, HTML in the
  // host's charset.
  CachedAnswer contentOf(PageResult& result) const;
  // The cookie of the page's session, or the session dropped when it is not worth keeping.
  void settleSession(HttpResponse& answer, SessionStore::Lease& lease,
                     const ConnectionAddresses& addresses) const;
  // The answer's headers and bytes; the entity tag and 304 for tagged routes.
  static void fill(HttpResponse& answer, const Route& route, const HttpRequest& request,
                   CachedAnswer content);

  const Registry& registry_;
  SessionStore& sessions_;
  const PageAnswerOptions options_;
  const std::shared_ptr<PageApplication> application_ = std::make_shared<PageApplication>();
  const std::unique_ptr<AnswerCache> cache_;  // inactive while its lifetime is 0
  MetricCounter cacheHits_;
  MetricCounter cacheMisses_;
  const HostSession noSession_;  // what a visitor without a live session brings
};

}  // namespace orvo
