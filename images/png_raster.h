// Rasterises a standalone SVG document (such as a chart image, images/image_chart.h) to PNG
// in process: librsvg draws it through cairo onto an image surface of the document's width
// and height times `scale`, at 96 dots per inch (the CSS pixel, as browsers draw 9pt), with
// the fonts fontconfig finds (the charts name the CJK font the installation brings).
//
// Thread safety: may be called from several threads at once; every call has its own handle
// and surface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "images/png_encoder.h"

namespace orvo {

// The largest SVG document drawn as PNG: librsvg's parsing and drawing cannot be interrupted
// and take about 30 bytes and a third of a microsecond per byte of the document, so a larger
// one is refused before librsvg sees it, whatever the page's own bounds (some 10,000 bars).
inline constexpr size_t kMaxPngDocumentBytes = size_t{8} << 20;

// The PNG bytes of `svgDocument` drawn at `scale` (1 to 3) times its size. Fails with a
// ScriptError: librsvg's message (errc::kEngine) when the document does not parse or draw,
// overflow (6, "图形太大...") when a side would exceed kMaxPngSide, out of memory (7) when the
// image's pixels cannot be allocated, and an invalid argument (5) for a scale outside 1 to 3.
// A document larger than kMaxPngDocumentBytes fails with 7 too. Within a page
// (platform/page_bounds.h) the parsed document and the pixels count against the
// page's bytes while they are held (7 when they do not fit, before anything is parsed or
// drawn), and the page's deadline is looked at before parsing, before drawing and after it.
// librsvg's drawing itself cannot be interrupted: it is bounded by what its input may hold.
std::string svgToPng(std::string_view svgDocument, int scale);

}  // namespace orvo
