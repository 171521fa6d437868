// What the console tests look for in a page the host answered: the login form, the logout
// link of a logged-in page, and the form body type of the console's posts.
#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

#include "platform/text.h"

namespace orvo::testing {

inline constexpr std::string_view kLoginBox = "<input name=pass type=password";
inline constexpr std::string_view kLogoutLink = "<a href=index.asp?a=out>退出</a>";
inline constexpr const char* kForm = "application/x-www-form-urlencoded";

// True when the answer came and its page (GBK) holds `text`.
inline bool holds(const httplib::Result& r, std::string_view text) {
  return r && gbkToUtf8(r->body).find(text) != std::string::npos;
}

}  // namespace orvo::testing
