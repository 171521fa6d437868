// One page for one HTTP request.
#include "platform/http/page_answer.h"

#include <boost/beast/http/field.hpp>

#include "platform/http/access_log.h"
#include "platform/http/entity_tag.h"
#include "platform/http/page_request.h"
#include "platform/page_text_pool.h"
#include "platform/text.h"

namespace orvo {

namespace http = boost::beast::http;

namespace {

// The session cookie's value among the request's Cookie headers, "" when none carries it.
std::string sessionIdIn(const HttpRequest& request) {
  auto [begin, end] = request.equal_range(http::field::cookie);
  for (auto it = begin; it != end; ++it) {
    std::string id = cookieValue({it->value().data(), it->value().size()}, kSessionCookieName);
    if (!id.empty()) return id;
  }
  return "";
}

// Sets the answer's entity tag (`tag`, or made from the body when ""); a request that
// already holds those bytes gets 304 without them. The tag is of the bytes as sent before
// compression (compression adds its own Vary).
void tagAnswer(HttpResponse& answer, const HttpRequest& request, std::string tag) {
  if (tag.empty()) tag = entityTag(answer.body());
  answer.set(http::field::etag, tag);
  auto ifNoneMatch = request.find(http::field::if_none_match);
  if (ifNoneMatch != request.end() && matchesIfNoneMatch(asView(ifNoneMatch->value()), tag)) {
    answer.result(http::status::not_modified);
    answer.body().clear();
  }
}

// The GBK form of a page's UTF-8 text, written into a kept buffer when the text is large; the
// text's own buffer goes back to the pool for the next page of this worker.
std::string gbkOfPage(std::string utf8) {
  PageTextPool& pool = PageTextPool::process();
  std::optional<PageTextPool::Kept> kept = pool.take(utf8.size());
  std::string gbk;
  if (kept) {
    gbk = std::move(kept->text);
  } else {
    gbk.reserve(utf8.size());
  }
  appendUtf8AsGbk(gbk, utf8);
  pool.giveBack(std::move(utf8));
  return gbk;
}

}  // namespace

PageAnswers::PageAnswers(const Registry& registry, SessionStore& sessions,
                         PageAnswerOptions options)
    : registry_(registry),
      sessions_(sessions),
      options_(std::move(options)),
      cache_(std::make_unique<AnswerCache>(options_.cacheLifetime, options_.cacheBytes,
                                           options_.cacheGeneration)) {}

void PageAnswers::setCacheLimits(std::chrono::seconds lifetime, size_t maxBytes) {
  cache_->setLimits(lifetime, maxBytes);
}

HttpResponse PageAnswers::answer(const Route& route, const HttpRequest& request,
                                 const ConnectionAddresses& addresses) {
  try {
    return run(route, request, addresses);
  } catch (const std::exception& e) {
    options_.log("internal error on " + printable(route.path) + ": " + e.what());
  } catch (...) {
    options_.log("internal error on " + printable(route.path) + ": unknown error");
  }
  return HttpResponse(http::status::internal_server_error, request.version());
}

std::optional<HttpResponse> PageAnswers::answerFromCache(const Route& route,
                                                         const HttpRequest& request) {
  if (!cache_->active() || !route.tagged) return std::nullopt;
  // A visitor with a live session goes the whole way (the session's turn, its idle time, the
  // bypass test on its values). Any other visitor's page would run in a new session that is
  // never written and so dropped without a cookie: the kept answer is the whole answer.
  if (sessions_.holds(sessionIdIn(request))) return std::nullopt;
  const std::string key = cacheKey(route, request, noSession_);
  if (key.empty()) return std::nullopt;
  std::optional<CachedAnswer> kept = cache_->find(key);
  if (!kept) return std::nullopt;  // the page's run looks again, and counts the miss
  cacheHits_.add();
  HttpResponse answer(http::status::ok, request.version());
  fill(answer, route, request, std::move(*kept));
  return answer;
}

HttpResponse PageAnswers::run(const Route& route, const HttpRequest& request,
                              const ConnectionAddresses& addresses) {
  // A new visitor's session enters the store only when the page leaves something in it.
  SessionStore::Lease lease = sessions_.acquireUnlisted(sessionIdIn(request));
  const std::string key = cacheKey(route, request, *lease.session());
  std::string madeUnder;  // the generation the page is made under
  if (!key.empty()) {
    std::optional<CachedAnswer> kept = cache_->find(key, &madeUnder);
    (kept ? cacheHits_ : cacheMisses_).add();
    if (kept) {
      HttpResponse answer(http::status::ok, request.version());
      settleSession(answer, lease, addresses);
      fill(answer, route, request, std::move(*kept));
      return answer;
    }
  }
  Page page(registry_, makePageRequest(request, addresses, options_.charset), lease.session(),
            application_);
  page.limitOutput(options_.pageLimit);
  page.limitTime(options_.pageTimeout);
  PageResult result = page.run(route);
  if (result.error) {
    options_.log("page error on " + printable(route.path) + ": " +
                 std::to_string(result.error->number) + " " + result.error->description);
  }
  for (const std::string& line : result.logLines) options_.log(printable(line));
  HttpResponse answer(
      result.error ? http::status::internal_server_error : static_cast<http::status>(result.status),
      request.version());
  settleSession(answer, lease, addresses);
  CachedAnswer content = contentOf(result);
  if (!key.empty() && answer.result() == http::status::ok) {
    content.tag = entityTag(content.body);
    cache_->keep(key, content, madeUnder);
  }
  fill(answer, route, request, std::move(content));
  return answer;
}

std::string PageAnswers::cacheKey(const Route& route, const HttpRequest& request,
                                  const Session& session) const {
  if (!cache_->active() || !route.tagged) return "";
  if (request.method() != http::verb::get && request.method() != http::verb::head) return "";
  if (options_.cacheBypass && options_.cacheBypass(session)) return "";
  auto agent = request.find(http::field::user_agent);
  return std::string(asView(request.target())) + "\n" +
         (agent == request.end() ? std::string() : std::string(asView(agent->value())));
}

CachedAnswer PageAnswers::contentOf(PageResult& result) const {
  if (!result.error && !result.contentType.empty()) {
    return {std::move(result.contentType), std::move(result.body)};
  }
  std::string type = "text/html; charset=" + std::string(charsetLabel(options_.charset));
  if (options_.charset != PageCharset::kGbk) return {std::move(type), std::move(result.body)};
  return {std::move(type), gbkOfPage(std::move(result.body))};
}

void PageAnswers::settleSession(HttpResponse& answer, SessionStore::Lease& lease,
                                const ConnectionAddresses& addresses) const {
  // A page may ask for a new session id (a login does, against session fixation): the
  // session moves to it and the visitor gets its cookie. A new session that holds only what
  // the page binding loads by itself is not worth keeping: the next request would load the
  // same values again.
  if (lease.session()->takeRenewRequest()) {
    answer.set(http::field::set_cookie, sessionCookie(sessions_.renew(lease), addresses.secure));
  } else if (lease.isNew() && lease.session()->setOnly(options_.bindingSessionKeys)) {
    lease.discard();
  } else if (lease.isNew()) {
    answer.set(http::field::set_cookie, sessionCookie(sessions_.admit(lease), addresses.secure));
  }
}

void PageAnswers::fill(HttpResponse& answer, const Route& route, const HttpRequest& request,
                       CachedAnswer content) {
  for (const auto& [name, value] : route.headers) answer.set(name, value);
  answer.set(http::field::content_type, content.contentType);
  answer.set(http::field::cache_control, "no-store");
  answer.body() = std::move(content.body);
  if (route.tagged && answer.result() == http::status::ok) {
    tagAnswer(answer, request, std::move(content.tag));
  }
}

}  // namespace orvo
