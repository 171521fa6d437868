// Compressing answers with gzip, for clients that accept it.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// True when an Accept-Encoding value accepts gzip: a "gzip", "x-gzip" or "*" coding whose
// quality is not zero ("gzip;q=0" refuses it).
bool acceptsGzip(std::string_view acceptEncoding);

// True for the content types worth compressing: text of any kind, JSON, JavaScript, XML, SVG.
bool isCompressible(std::string_view contentType);

// `data` as one gzip member. Throws std::runtime_error when zlib fails (out of memory).
std::string gzipCompress(std::string_view data);

}  // namespace orvo
