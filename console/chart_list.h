// The chart list of the logged-in console page: the stored charts five to a page, ordered by
// title, with preview, edit and delete links, the total and one link per page. The console
// opens the list before it writes its toolbar row and writes the list after it, so the list
// is two calls: open, then write.
#pragma once

#include "component/graph.h"
#include "platform/variant.h"

namespace orvo {

// What the open settles for the rest of the console call.
struct ChartListPage {
  // The current page: the request's `page` as received when it names a page of the list,
  // else 1; Empty (written as "") when the list is empty. The edit links and the edit form's
  // save address carry it.
  Variant current;
};

// Opens the list query on the administrator's store connection (GetConn) into graph.rs and
// settles the current page from Request("page"). Writes nothing. Needs the login: without it
// GetConn gives no connection and the open fails (3709); store errors are raised to the page.
// Call once per console page, on the page's own thread.
ChartListPage openChartList(Graph& graph);

// Writes the list table, its rows of the current page, the totals row and the page links,
// then closes graph.rs and writes the end of the console frame (the caller has written the
// frame head and toolbar row up to the opened list cell). Needs the result of openChartList
// on the same graph, with graph.rs untouched in between. Titles, times and ids are written
// as stored; the values of the preview links are percent-encoded.
void writeChartList(Graph& graph, const ChartListPage& page);

}  // namespace orvo
