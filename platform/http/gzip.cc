// gzip through zlib, and the Accept-Encoding test.
#include "platform/http/gzip.h"

#include <zlib.h>

#include <stdexcept>

#include "platform/text.h"

namespace orvo {

namespace {

// The quality of one coding element ("gzip;q=0.5" gives 0.5; no q gives 1).
double quality(std::string_view parameters) {
  while (!parameters.empty()) {
    size_t semicolon = parameters.find(';');
    // Blanks around a parameter are dropped, so "gzip; q=0" is read like "gzip;q=0". Parameters
    // other than q are passed over.
    std::string_view parameter = trimSpacesAndTabs(parameters.substr(0, semicolon));
    parameters = semicolon == std::string_view::npos ? "" : parameters.substr(semicolon + 1);
    if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
        parameter[1] == '=') {
      // The result is only ever 0.0 or 1.0, enough for the caller's test above zero: "0.000" gives
      // 0.0, while "0.5" gives 1.0 because of its 5. An empty value also counts as 1.0.
      std::string value(trimSpacesAndTabs(parameter.substr(2)));
      // Only "0", "0.", "0.0" ... mean zero; anything else that reads as a number does not.
      return value.find_first_not_of("0.") == std::string::npos && !value.empty() ? 0.0 : 1.0;
    }
  }
  return 1.0;
}

}  // namespace

bool acceptsGzip(std::string_view acceptEncoding) {
  while (!acceptEncoding.empty()) {
    size_t comma = acceptEncoding.find(',');
    std::string_view element = acceptEncoding.substr(0, comma);
    acceptEncoding = comma == std::string_view::npos ? "" : acceptEncoding.substr(comma + 1);
    // " GZIP ;q=0" splits into the coding "gzip", trimmed and lowercased, and the parameters
    // "q=0".
    size_t semicolon = element.find(';');
    std::string coding = lowerText(trimSpacesAndTabs(element.substr(0, semicolon)));
    std::string_view parameters =
        semicolon == std::string_view::npos ? "" : element.substr(semicolon + 1);
    if ((coding == "gzip" || coding == "x-gzip" || coding == "*") && quality(parameters) > 0) {
      return true;
    }
  }
  return false;
}

bool isCompressible(std::string_view contentType) {
  // Parameters are cut off before comparing, so "application/json; charset=utf-8" matches as
  // "application/json".
  std::string type = lowerText(contentType.substr(0, contentType.find(';')));
  return type.starts_with("text/") || type == "application/json" ||
         type == "application/javascript" || type == "application/xml" || type == "image/svg+xml";
}

std::string gzipCompress(std::string_view data) {
  z_stream stream{};
  // 15 window bits plus 16 asks zlib for a gzip header and trailer.
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip: cannot start compressing");
  }
  // deflateBound gives the largest size the output can reach with these settings, so the single
  // deflate call with Z_FINISH has room to end the stream. It needs the initialized stream, hence
  // its place after deflateInit2.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  // The cast only satisfies zlib's pointer type; deflate reads the input and does not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  // The count is taken and the stream released before the result is checked, so a failed deflate
  // frees zlib's state too.
  size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("gzip: compressing failed");
  out.resize(written);
  return out;
}

}  // namespace orvo
