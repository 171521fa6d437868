// The settings of an installation that the console writes into its pages: the product's
// title, the operator's contact number, the vendor's site and credit texts, and the address
// of the notice script. They are fixed when the component is built; the values here are
// neutral placeholders for an operator to replace.
#pragma once

#include <string_view>

namespace orvo {

// The console page's title.
inline constexpr std::string_view ProductCaption = "图表管理系统";
// Shown after the message for a tampered console request.
inline constexpr std::string_view ContactNumber = "000-00000000";
// Target of the credit links and of the notice area.
inline constexpr std::string_view VendorSiteUrl = "http://www.example.com/";
// The credit link under the login form.
inline constexpr std::string_view VendorCreditText = "图表管理系统";
// The credit link of the toolbar, before the version line.
inline constexpr std::string_view VersionCreditText = "图表组件";
// The notice script that the console's loader fetches. It is served by our own host (from
// the installation's notice.js, or as an empty notice), never by a third party.
inline constexpr std::string_view NoticeScriptUrl = "/zorka/copyright.js";

}  // namespace orvo
