// Entity tags of answers: a tag made from an answer's bytes, and the test of a request's
// If-None-Match against it, so that a client that holds the same bytes gets 304.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// A strong entity tag of `bytes`: a 64-bit hash (FNV-1a's multiply over eight bytes a step,
// each step folded) and the length, as a quoted hex text. Any one changed byte changes it.
std::string entityTag(std::string_view bytes);

// True when an If-None-Match header value names `tag`: "*", or the tag among a list of tags
// separated by commas, weak ("W/") forms included.
bool matchesIfNoneMatch(std::string_view ifNoneMatch, std::string_view tag);

}  // namespace orvo
