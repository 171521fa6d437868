// Error answers and the finishing of answers.
#include "platform/http/answers.h"

#include <boost/beast/http/status.hpp>

#include "platform/http/gzip.h"

namespace orvo {

namespace http = boost::beast::http;

// Builds short error answers and brings answers into the form that is sent. The order in
// finishAnswer matters: the error text is filled in first so that it can be compressed too, and
// compression comes before prepare_payload so that Content-Length counts the bytes as sent. The
// body is cleared for HEAD last of all.
HttpResponse errorAnswer(int status, unsigned version) {
  HttpResponse answer(static_cast<http::status>(status), version);
  std::string_view reason = asView(http::obsolete_reason(answer.result()));
  answer.set(http::field::content_type, "text/plain");
  answer.body() = std::to_string(status) + " " + std::string(reason) + "\n";
  return answer;
}

namespace {

void compressIfAccepted(HttpResponse& answer, const HttpRequest& request) {
  if (answer.body().empty() || answer.result() == http::status::partial_content) return;
  if (answer.count(http::field::content_encoding)) return;
  if (!isCompressible(asView(answer[http::field::content_type]))) return;
  // Set before the client's choice is looked at, so that a cache holding the plain form also
  // learns that the answer depends on Accept-Encoding.
  answer.set(http::field::vary, "Accept-Encoding");
  if (!acceptsGzip(asView(request[http::field::accept_encoding]))) return;
  answer.body() = gzipCompress(answer.body());
  answer.set(http::field::content_encoding, "gzip");
}

}  // namespace

void finishAnswer(HttpResponse& answer, const HttpRequest& request, bool closing) {
  answer.version(request.version());
  if (answer.result_int() >= 400 && answer.body().empty()) {
    HttpResponse error = errorAnswer(static_cast<int>(answer.result_int()), answer.version());
    answer.set(http::field::content_type, error[http::field::content_type]);
    answer.body() = std::move(error.body());
  }
  compressIfAccepted(answer, request);
  answer.keep_alive(request.keep_alive() && !closing);
  answer.prepare_payload();
  if (request.method() == http::verb::head) {
    // Taken before the body is cleared, so HEAD reports the length GET would have, after any
    // compression.
    size_t size = answer.body().size();
    answer.body().clear();
    answer.content_length(size);
  }
}

}  // namespace orvo
