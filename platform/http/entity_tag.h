// Entity tags of answers: a tag made from an answer's bytes, and the test of a request's
// If-None-Match against it, so that a client that holds the same bytes gets 304.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// A strong entity tag of `bytes`: 64-bit FNV-1a and the length, as a quoted hex text.
std::string entityTag(std::string_view bytes);

// True when an If-None-Match header value names `tag`: "*", or the tag among a list of tags
// separated by commas, weak ("W/") forms included.
bool matchesIfNoneMatch(std::string_view ifNoneMatch, std::string_view tag);

}  // namespace orvo
