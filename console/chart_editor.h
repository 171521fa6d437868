// The chart editor of the logged-in console page: the add form with its defaults, and the
// edit form of one stored chart. Both carry the line-chart help panel and the tag help table;
// their buttons post back to the console to save, or to the workbench in a new window.
#pragma once

#include <string_view>

#include "component/graph.h"
#include "platform/variant.h"

namespace orvo {

// Writes the add form.
void writeAddForm(Graph& graph);

// Writes the edit form of the chart named by the query-string `id`, read through GetConn into
// graph.rs. `currentPage` is the list's current page (the save address keeps it);
// `saveOutcome` is this request's save outcome ("edit_ok" adds "修改成功"). Stored values are
// HTML-escaped into the boxes. A missing id or one that names no chart writes no form. Store
// errors are raised to the page.
void writeEditForm(Graph& graph, const Variant& currentPage, std::string_view saveOutcome);

}  // namespace orvo
