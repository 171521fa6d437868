// The chart editor of the logged-in console page: the add form with its defaults, and the
// edit form of one stored chart. Both carry the line-chart help panel and the tag help table;
// their buttons post back to the console to save, or to the workbench in a new window.
#pragma once

#include <string_view>

#include "component/graph.h"
#include "platform/variant.h"

namespace orvo {

// Writes the add form with its defaults. Reads nothing from the store.
void writeAddForm(Graph& graph);

// Writes the edit form of the chart named by the query-string `id` (halves to even), read
// through GetConn into graph.rs. `currentPage` is the list's current page (the save address
// keeps it; Empty is written as ""); `saveOutcome` is this request's save outcome ("edit_ok"
// adds "修改成功"). Stored values are HTML-escaped into the boxes and percent-encoded into
// the preview link. An id that is missing, no number, too large for an id, or names no
// stored chart writes no form and raises no error. Needs the login (else the read fails
// with 3709); store errors are raised to the page.
void writeEditForm(Graph& graph, const Variant& currentPage, std::string_view saveOutcome);

}  // namespace orvo
