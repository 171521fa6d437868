// Texts the chart driver (tu) and the workbench (field) share: the message that ends either
// page on a run-time error, and the data-source tag that stands for the component's folder.
// Thread safety: constants and functions that keep no state.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/text.h"
#include "render/html_text.h"

namespace orvo {

// Written before the description of the error that ended the page.
inline constexpr std::string_view kRunErrorHead = "<br>(Zorka)发生错误,错误描述:<br>";

// The error message of a page: the head followed by the error's description as HTML text. A
// description may quote what it failed on (an engine's message quotes the statement, and so a
// tag value), so it is never written as markup.
inline std::string runErrorMessage(const ScriptError& error) {
  return std::string(kRunErrorHead) + htmlText(error.description());
}

// A data-source text with every "$path_ky$" replaced by `folder` (no trailing separator)
// followed by "/", so that a stored connection string can name a file beside the component.
inline std::string resolveDataSource(std::string_view dataSource, const std::string& folder) {
  return replaceAll(dataSource, "$path_ky$", folder + "/");
}

}  // namespace orvo
