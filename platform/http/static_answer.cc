// Static files, whole or in byte ranges.
#include "platform/http/static_answer.h"

#include <boost/beast/http/field.hpp>
#include <optional>

#include "platform/http/answers.h"
#include "platform/http/byte_ranges.h"
#include "platform/http/session_store.h"

namespace orvo {

namespace http = boost::beast::http;

namespace {

std::string contentRange(const ByteRange& range, size_t size) {
  return "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
         std::to_string(size);
}

// The parts of a multipart/byteranges body, each with its type and range.
std::string byteRangesBody(const std::string& file, const std::vector<ByteRange>& ranges,
                           std::string_view type, std::string_view boundary) {
  std::string body;
  for (const ByteRange& range : ranges) {
    body += "\r\n--" + std::string(boundary) + "\r\nContent-Type: " + std::string(type) +
            "\r\nContent-Range: " + contentRange(range, file.size()) + "\r\n\r\n";
    body.append(file, range.first, range.size());
  }
  body += "\r\n--" + std::string(boundary) + "--\r\n";
  return body;
}

void answerRanges(HttpResponse& answer, const std::string& file, const RangePlan& plan,
                  std::string_view type) {
  if (plan.answer == RangePlan::Answer::kUnsatisfiable) {
    answer = errorAnswer(416);
    answer.set(http::field::content_range, "bytes */" + std::to_string(file.size()));
    return;
  }
  answer.result(http::status::partial_content);
  if (plan.ranges.size() == 1) {
    answer.set(http::field::content_range, contentRange(plan.ranges[0], file.size()));
    answer.body() = file.substr(plan.ranges[0].first, plan.ranges[0].size());
    return;
  }
  // A fresh random boundary cannot occur in the file by chance.
  std::string boundary = "orvo-" + newSessionId();
  answer.set(http::field::content_type, "multipart/byteranges; boundary=" + boundary);
  answer.body() = byteRangesBody(file, plan.ranges, type, boundary);
}

}  // namespace

HttpResponse staticFileAnswer(StaticFileCache& files, std::string_view path,
                              const HttpRequest& request) {
  std::optional<StaticFileCache::File> file = files.load(path);
  if (!file) return errorAnswer(404);
  const std::string& bytes = *file->bytes;
  std::string type(file->contentType);
  HttpResponse answer(http::status::ok, request.version());
  answer.set(http::field::content_type, type);
  answer.set(http::field::accept_ranges, "bytes");
  auto range = request[http::field::range];
  // Ranges of a file that may have changed since the client's copy (If-Range) are not
  // checked against it: such a request gets the whole file.
  if (!range.empty() && request.count(http::field::if_range) == 0) {
    RangePlan plan = planRanges({range.data(), range.size()}, bytes.size());
    if (plan.answer != RangePlan::Answer::kWhole) {
      answerRanges(answer, bytes, plan, type);
      return answer;
    }
  }
  // A file that is not kept is this answer's alone: its bytes move instead of being copied.
  if (file->bytes.use_count() == 1) {
    answer.body() = std::move(*file->bytes);
  } else {
    answer.body() = bytes;
  }
  return answer;
}

}  // namespace orvo
