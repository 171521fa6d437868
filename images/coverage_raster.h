// Polygons filled straight into an image surface's pixels in one opaque colour, without the
// cost of a cairo operation per shape (about 6 us; a 1,000-row bar chart has two faces a bar):
// each pixel is laid over by the exact share of its area inside the polygon, worked out a row
// at a time from the cover and the area each edge leaves in the cells it crosses, as font
// rasterisers do. Inside is where the winding number is not zero; a pixel's share is the size
// of its signed area, at most 1, which is exact wherever the polygon does not cross itself.
//
// Thread safety: a filler is used by one thread at a time; it keeps its buffers between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/hidden_pixels.h"
#include "images/pixel_target.h"
#include "render/shape_geometry.h"

namespace orvo {

class PolygonFiller {
 public:
  // Fills the polygon through `points` (`count` of them, in the target's device pixels, the last
  // joined to the first) with the opaque pixel `colour` on the part of it within the surface,
  // leaving out the pixels of `hidden`, which the caller paints over whole later, so that they
  // end as if they had been painted. Sets `painted` to the pixels it may have written. Returns
  // false, painting nothing, when a point is not finite or lies beyond kMaxDeviceCoordinate (the
  // caller fills it through cairo); a polygon of fewer than three points or without area paints
  // nothing.
  bool fill(const PixelTarget& target, const Point* points, size_t count, uint32_t colour,
            const HiddenPixels& hidden, PixelBox& painted);

 private:
  // An edge that is not horizontal, from its upper end to its lower one.
  struct Edge {
    double top, bottom;
    double xTop, xBottom, slope;  // slope: x per pixel down
    double winding;               // +1 drawn downwards, -1 upwards
  };
  // How the part of a row between two x is counted: cell by cell, pushed to the right end of
  // the stretch (no pixel of it is painted, but what lies right of it is covered), or left out.
  enum class Stretch { kCells, kPushed, kDropped };

  // An edge's part in one row.
  struct Piece {
    double xa, ya, xb, yb, winding;
  };
  // Pixels [from, to) of a row laid over through `mask`.
  struct Run {
    int from, to;
    uint32_t mask;
  };
  // Edges a row's steadiness is kept for (two bits each).
  static constexpr size_t kMostSteadyEdges = 32;
  // Touched cells of a row sorted by insertion.
  static constexpr size_t kFewCells = 16;

  // Paints row `y` and the rows below it, up to `bottom`, that are surely covered alike;
  // returns how many.
  int paintRows(const PixelTarget& target, int y, int bottom, uint32_t colour,
                const HiddenPixels& hidden);
  void setHidden(int y, const HiddenPixels& hidden);
  // The pieces of the edges in row `y`, and whether the row is steady (with its key).
  bool rowPieces(int y, uint64_t& key);
  int steadyUntil(int y, const HiddenPixels& hidden) const;
  void layRuns(uint32_t* row, uint32_t colour) const;
  uint64_t steadyKind(double xa, double xb) const;
  void addPiece(double xa, double ya, double xb, double yb, double winding);
  void addStretch(double xa, double ya, double xb, double yb, double winding, double from,
                  double to, Stretch stretch);
  void addCells(double xa, double ya, double xb, double yb, double winding);
  void addCell(int x, double xa, double ya, double xb, double yb, double winding);
  void sweepRow(uint32_t* row, uint32_t colour);
  void blendStretch(uint32_t* row, int from, int to, uint32_t colour, double coverage);
  void blendRecorded(uint32_t* row, int from, int to, uint32_t colour, uint32_t m);

  std::vector<Edge> edges_;
  std::vector<double> cover_, area_;  // by x - left_
  std::vector<uint8_t> marked_;
  std::vector<int> touched_;
  std::vector<Piece> pieces_;
  std::vector<Run> runs_;  // of the last row swept
  // Whether the last row swept was steady, and with which edges and hidden stretch.
  bool steadyRuns_ = false;
  uint64_t steadyKey_ = 0;
  int steadyHiddenLeft_ = 0, steadyHiddenRight_ = 0;
  int left_ = 0, right_ = 0;              // the polygon's pixels on the surface
  int hiddenLeft_ = 0, hiddenRight_ = 0;  // of the current row; equal when none
};

}  // namespace orvo
