// The chart elements as SVG at the page coordinates the renderers compute: lines, labels,
// bars, series, legends, sectors and the title, each appended to its layer as it is drawn.
#include <algorithm>
#include <cmath>

#include "render/legend_text.h"
#include "render/svg_text.h"
#include "render/svg_writer.h"

namespace orvo {

using namespace svg;

namespace {

// "x,y" from their texts.
void appendCorner(MarkupText& out, std::string_view x, std::string_view y) {
  out += x;
  out += ',';
  out += y;
}

}  // namespace

void SvgWriter::background(const BackgroundPlacement& placement) {
  // A series still open has to be written before another element, or that element would join the
  // text its polyline is later put in front of. This happens even when the placement turns out to
  // be unusable.
  flushSeries();
  const std::optional<Box> box = backgroundBox(placement);
  if (!box) return;
  MarkupText& out = openElement(kBack);
  appendBoxNumbers(out, "<rect class=\"background\" x=\"", *box);
  out += '"';
  appendGradientFill(out, backgroundFill());
  out += "/>"sv;
  closeElement();
  covered_.cover(*box);
}

// Shared by plainLine and gridLine; `grid` only picks the stroke colour, and both kinds go to the
// back layer.
void SvgWriter::appendLine(double x1, double y1, double x2, double y2, bool grid) {
  flushSeries();
  const LineEnds seen = mirroredLine(x1, y1, x2, y2);
  MarkupText& out = openElement(kBack);
  appendNumbered(out, "<line x1=\"", {seen.from.x, seen.from.y, seen.to.x, seen.to.y},
                 {"\" y1=\""sv, "\" x2=\""sv, "\" y2=\""sv});
  out += grid ? "\" stroke=\"#69f\"/>"sv : "\" stroke=\"#000\"/>"sv;
  closeElement();
  // The unmirrored ends serve as well: mirroring swaps the y values, so the bounding box stays the
  // same.
  covered_.cover(x1, y1);
  covered_.cover(x2, y2);
}

void SvgWriter::plainLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, false);
}

void SvgWriter::gridLine(double x1, double y1, double x2, double y2) {
  appendLine(x1, y1, x2, y2, true);
}

// Leaves the svg and text elements open; the caller appends the content and then "</text></svg>".
// The inset of 3 is written out in the strings, so a change to kLabelInset has to be made here
// too.
void SvgWriter::appendLabelOpen(MarkupText& out, const Box& box, std::string_view open,
                                Align align) {
  // In the box's own viewport, so the anchor is written relative to the box.
  static constexpr std::string_view kAnchored[] = {
      "\" overflow=\"visible\"><text x=\"3\" y=\"50%\" dominant-baseline=\"central\">",
      "\" overflow=\"visible\"><text x=\"50%\" text-anchor=\"middle\" y=\"50%\" "
      "dominant-baseline=\"central\">",
      "\" overflow=\"visible\"><text x=\"100%\" dx=\"-3\" text-anchor=\"end\" y=\"50%\" "
      "dominant-baseline=\"central\">"};
  const LabelPlacement placement = labelPlacement(box, align);
  appendBoxNumbers(out, open, placement.box);
  // The enum value is the index, so the strings must stay in the order of TextAnchor: start,
  // middle, end.
  out += kAnchored[static_cast<size_t>(placement.textAnchor)];
  covered_.cover(placement.box);
}

// A non-null `number` wins and `text` is ignored. Only the text is escaped, since it may hold
// markup characters.
void SvgWriter::appendLabel(const Box& box, Align align, std::string_view text,
                            const double* number) {
  flushSeries();
  MarkupText& out = openElement(kMiddle);
  appendLabelOpen(out, box, "<svg class=\"label\" x=\"", align);
  if (number) {
    appendNumber(out, *number);
  } else {
    appendXmlEscaped(out, text);
  }
  out += "</text></svg>"sv;
  closeElement();
}

void SvgWriter::label(const Box& box, Align align, std::string_view text, LabelEnd) {
  appendLabel(box, align, text, nullptr);
}

void SvgWriter::label(const Box& box, Align align, double number, LabelEnd) {
  appendLabel(box, align, {}, &number);
}

// Only remembers the box. The next labelText takes it and clears it, so each box serves one text;
// a labelText without a box falls back to a default Box.
void SvgWriter::labelBox(const Box& box) {
  flushSeries();
  pendingBox_ = box;
}

void SvgWriter::labelText(Align align, std::string_view text, LabelEnd) {
  appendLabel(pendingBox_.value_or(Box{}), align, text, nullptr);
  pendingBox_.reset();
}

void SvgWriter::labelText(Align align, double number, LabelEnd) {
  appendLabel(pendingBox_.value_or(Box{}), align, {}, &number);
  pendingBox_.reset();
}

// The side face, the top face and the front of a bar (barFaces). The faces are drawn as
// relative paths from the front's corner, so every number is written once; the pieces that
// depend only on the depth, the same for every bar of a chart, are made once.
void SvgWriter::appendBar(MarkupText& out, const BarFaces& faces, double depth,
                          std::string_view strong) {
  const Box& b = faces.front;
  // The views below point into these local arrays, so they must not outlive this call.
  char xText[kNumberTextCapacity], yText[kNumberTextCapacity];
  char widthText[kNumberTextCapacity], heightText[kNumberTextCapacity];
  const std::string_view x = numberIn(xText, b.left), y = numberIn(yText, b.top);
  const std::string_view w = numberIn(widthText, b.width), h = numberIn(heightText, b.height);
  DepthPieces& pieces = buffers_->depthPieces;
  // `made` covers the first bar, when the stored depth means nothing yet. A different depth
  // rebuilds both pieces.
  if (!pieces.made || pieces.depth != depth) {
    pieces.rise = "l";  // "ld,-d": up and right
    appendPoint(pieces.rise, depth, -depth);
    pieces.back = "l";  // "l-d,dz": back down and left
    appendPoint(pieces.back, -depth, depth);
    // The piece also closes the path and the d attribute's quote, so only further attributes may
    // follow it.
    pieces.back += "z\""sv;
    pieces.depth = depth;
    pieces.made = true;
  }
  // For a front at 10,20 of 30 x 40 and depth 5, the path visits (10,20), (40,20), (45,15),
  // (45,55) and (40,60), then closes. The front rectangle, painted last, hides the part that lies
  // over it.
  out += "<path d=\"M"sv;
  appendCorner(out, x, y);
  out += 'h';
  out += w;
  out += pieces.rise;
  out += 'v';
  out += h;
  out += pieces.back;
  appendDarkerFill(out, strong, kBarSideShade);
  // With the same numbers the top face visits (10,20), (15,15), (45,15) and (40,20).
  out += "/><path d=\"M"sv;
  appendCorner(out, x, y);
  out += pieces.rise;
  out += 'h';
  out += w;
  out += pieces.back;
  appendDarkerFill(out, strong, kBarTopShade);
  // The rectangle is left unclosed so that bar can add the gradient fill and the stroke.
  out += "/><rect x=\""sv;
  out += x;
  out += "\" y=\""sv;
  out += y;
  out += "\" width=\""sv;
  out += w;
  out += "\" height=\""sv;
  out += h;
  out += '"';
}

void SvgWriter::bar(const Box& box, std::string_view strong, std::string_view light, double,
                    double depth, BarGradient gradient, const ShapeCaption& caption) {
  const GradientFill fill = barFill(strong, light, gradient);
  flushSeries();
  const BarFaces faces = barFaces(box, depth);
  MarkupText& out = openElement(kMiddle);
  out += "<g class=\"bar\"><title>"sv;
  appendCaptionText(out, caption);
  out += "</title>"sv;
  appendBar(out, faces, depth, strong);
  appendGradientFill(out, fill);
  out += " stroke=\"#000\"/></g>"sv;
  closeElement();
  covered_.cover(faces.front);
  // side[2] is the upper right corner of the extrusion. Together with the front box it spans all
  // the faces when the depth is not negative.
  covered_.cover(faces.side[2].x, faces.side[2].y);
}

// Nothing is written yet: the line type may still come through dash, and segmentClose decides
// whether the segment extends the open polyline. Line type 1 is solid.
void SvgWriter::segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                            std::string_view weight, std::string_view series) {
  segment_ = Segment{x1, y1, x2, y2, colour, weight, series, 1};
}

void SvgWriter::dash(double lineType) {
  // Has an effect only between segmentOpen and segmentClose.
  if (segment_) segment_->lineType = lineType;
}

void SvgWriter::segmentClose() {
  if (!segment_) return;
  const Segment s = *segment_;
  // Cleared at once, so a second close without a new open does nothing.
  segment_.reset();
  // The start must equal the last end exactly, with no tolerance. Different line types may still
  // join when their patterns are equal: 1 and 8 are both solid. Segments (0,0)-(10,5) and
  // (10,5)-(20,0) thus share one polyline of three points.
  const bool continues =
      series_.open && series_.lastX == s.x1 && series_.lastY == s.y1 &&
      series_.colour == s.colour && series_.weight == s.weight && series_.series == s.series &&
      (series_.lineType == s.lineType || dashPattern(series_.lineType) == dashPattern(s.lineType));
  std::string& points = buffers_->points;
  if (!continues) {
    // This comes before the new series' fields are set, because it writes the old series from them
    // and empties the shared points buffer.
    flushSeries();
    series_.open = true;
    chartStart();  // the text is held from here on, so the polyline can go in front
    // Must be read after flushSeries, whose insertion lengthens the text and would leave an
    // earlier position too low.
    series_.markersAt = text_.size();
    series_.colour = s.colour;
    series_.weight = s.weight;
    series_.series = s.series;
    series_.lineType = s.lineType;
    appendPoint(points, s.x1, s.y1);
    covered_.cover(s.x1, s.y1);
  }
  points += ' ';
  appendPoint(points, s.x2, s.y2);
  series_.lastX = s.x2;
  series_.lastY = s.y2;
  covered_.cover(s.x2, s.y2);
}

// Unlike the other elements, a marker does not flush the series, so the segments on both sides of
// it can stay in one polyline. An unknown point type draws nothing and covers nothing.
void SvgWriter::marker(double pointType, double x, double y, std::string_view colour,
                       const ShapeCaption& caption) {
  const MarkerShape shape = markerShape(pointType, x, y);
  if (shape.kind == MarkerShape::Kind::kNone) return;
  const bool square = shape.kind == MarkerShape::Kind::kSquare;
  MarkupText& out = openElement(shape.layer);
  if (square) {
    out += "<rect class=\"point\""sv;
    appendAttr(out, "x", shape.bounds.left);
    appendAttr(out, "y", shape.bounds.top);
    // The size 4 here and the radius 2 below are kMarkerSize as fixed text, while the position
    // comes from markerShape; they have to change together.
    out += " width=\"4\" height=\"4\""sv;
  } else {
    out += "<circle class=\"point\""sv;
    appendAttr(out, "cx", shape.centre.x);
    appendAttr(out, "cy", shape.centre.y);
    out += " r=\"2\""sv;
  }
  appendAttr(out, "fill", colour);
  appendAttr(out, "stroke", colour);
  out += '>';
  appendCaption(out, caption);
  out += square ? "</rect>"sv : "</circle>"sv;
  closeElement();
  covered_.cover(shape.bounds);
}

// The series' polyline goes in front of the markers drawn with it, which went straight to
// their layers as they came (the middle layer's into the response's text from
// series_.markersAt on), so that they need no buffer of their own.
void SvgWriter::flushSeries() {
  if (!series_.open) return;
  series_.open = false;
  // Dash lengths scale with this width: line type 3 at "2px" gives dashes of 8 and gaps of 6.
  const double width = strokeWidth(series_.weight);
  std::string& line = buffers_->polyline;
  line.clear();
  // The polyline is built in its own buffer rather than at the end of the text, because it has to
  // be inserted further up.
  MarkupText& out = openText(line);
  out += "<polyline class=\"series\" points=\""sv;
  out += buffers_->points;
  out += "\" fill=\"none\""sv;
  appendAttr(out, "stroke", series_.colour);
  appendAttr(out, "stroke-width", width);
  appendDashArray(out, dashPattern(series_.lineType, width));
  out += '>';
  appendTitle(out, series_.series);
  out += "</polyline>"sv;
  closeElement();
  // The next series appends its first point without clearing, so the buffer must be left empty
  // here.
  buffers_->points.clear();
  // Middle-layer markers written since markersAt move behind the line in the text and are
  // therefore painted over it.
  response_.insert(series_.markersAt, line);
}

void SvgWriter::legendFrame(const Box& box) {
  flushSeries();
  // SVG does not allow a negative rectangle width or height, so the box is normalized before it is
  // written.
  const Box b = normalizedBox(box);
  MarkupText& out = openElement(kMiddle);
  appendBoxNumbers(out, "<rect class=\"legend\" x=\"", b);
  out += "\" fill=\"#fff\" stroke=\"#000\"/>"sv;
  closeElement();
  covered_.cover(b);
}

void SvgWriter::swatch(double left, double top, std::string_view fill, std::string_view fill2) {
  flushSeries();
  MarkupText& out = openElement(kMiddle);
  appendNumbered(out, "<rect class=\"swatch\" x=\"", {left, top}, {"\" y=\""sv});
  // The size repeats kSwatchWidth and kSwatchHeight as text; swatchBox uses the constants for the
  // covered area.
  out += "\" width=\"30\" height=\"20\""sv;
  appendGradientFill(out, swatchFill(fill, fill2));
  out += " stroke=\"#000\"/>"sv;
  closeElement();
  covered_.cover(swatchBox(left, top));
}

// Needs a preceding labelBox, as legendCaption and leaderText do, because labelText takes its
// place from there. The shared buffer is cleared first, since it still holds the previous text.
void SvgWriter::legendValueText(double value, std::string_view percent) {
  std::string& text = buffers_->text;
  text.clear();
  appendLegendValue(text, value, percent);
  labelText(Align::kLeft, text);
}

void SvgWriter::legendCaption(std::string_view caption) { labelText(Align::kLeft, caption); }

void SvgWriter::sector(const Box& box, double start, double sweep, std::string_view light,
                       std::string_view strong, const ShapeCaption& caption) {
  const GradientFill fill = sectorFill(light, strong);
  flushSeries();
  // Every sector of a pie has the same centre and radii: their texts are made once. The next
  // sector often starts where the last one ended: that point is not worked out again.
  const bool sameEllipse = sectorBox_ && sectorBox_->left == box.left &&
                           sectorBox_->top == box.top && sectorBox_->width == box.width &&
                           sectorBox_->height == box.height && sectorBackwards_ == (sweep < 0);
  // The end point is reused only on the same ellipse and when the angles are exactly equal. After
  // a sector from 0 over 5898240, one that starts at 5898240 continues it; otherwise the point is
  // computed from `start`.
  const bool continues = sameEllipse && arcEndUnits_ == start;
  const SectorArc arc =
      sectorArc(box, start, sweep, continues ? std::optional(arcEndPoint_) : std::nullopt);
  // Counter-clockwise on the page is SVG's negative direction (sweep flag 0).
  std::string& centreText = buffers_->pieCentre;
  std::string& arcText = buffers_->pieArc;
  // The direction is part of the key because the arc text contains the sweep flag. A new box or a
  // change of direction rebuilds both texts.
  if (!sameEllipse) {
    sectorBox_ = box;
    sectorBackwards_ = arc.clockwise;
    centreText = "<path class=\"sector\" d=\"M";
    appendPoint(centreText, arc.centre.x, arc.centre.y);
    centreText += 'L';
    arcText = "A";
    appendPoint(arcText, arc.radiusX, arc.radiusY);
    arcText += arc.clockwise ? " 0 0 1 "sv : " 0 0 0 "sv;
  }
  MarkupText& out = openElement(kMiddle);
  // The path reads: move to the centre, line to the first point, arc to the middle, arc to the
  // last point, close. The arc text is used twice because both halves have the same radii and
  // flags.
  out += centreText;
  if (continues) {
    out += buffers_->arcEnd;
  } else {
    appendCoordinates(out, arc.first);
  }
  out += arcText;
  appendCoordinates(out, arc.middle);
  out += arcText;
  // Marks where the last point's text begins, so that it can be copied to arcEnd for the next
  // sector's line.
  const size_t end = out.size();
  appendCoordinates(out, arc.last);
  buffers_->arcEnd.assign(out.since(end));
  // The angle, the point and arcEnd describe the same end and must be updated together, or a
  // continuing sector would start in the wrong place.
  arcEndUnits_ = start + sweep;
  arcEndPoint_ = arc.last;
  out += "Z\""sv;
  appendGradientFill(out, fill);
  out += " stroke=\"#FFFFFF\" stroke-linejoin=\"round\"><title>"sv;
  appendCaptionText(out, caption);
  out += "</title></path>"sv;
  closeElement();
  // The whole ellipse's box is covered, even for a narrow slice.
  covered_.cover(box);
}

void SvgWriter::dot(double x, double y) {
  flushSeries();
  // The top layer keeps the dot above sectors and leader lines, whatever the order of the calls.
  const MarkerShape shape = dotShape(x, y);
  MarkupText& out = openElement(shape.layer);
  appendNumbered(out, "<circle class=\"dot\" cx=\"", {shape.centre.x, shape.centre.y},
                 {"\" cy=\""sv});
  out += "\" r=\"2\" fill=\"#111111\" stroke=\"#111111\"/>"sv;
  closeElement();
  covered_.cover(shape.bounds);
}

void SvgWriter::leaderLine(double x1, double y1, double x2, double y2) {
  flushSeries();
  MarkupText& out = openElement(kMiddle);
  // Written with the ends as given, not mirrored as appendLine does.
  appendNumbered(out, "<line class=\"leader\" x1=\"", {x1, y1, x2, y2},
                 {"\" y1=\""sv, "\" x2=\""sv, "\" y2=\""sv});
  out += "\" stroke=\"#111111\"/>"sv;
  closeElement();
  covered_.cover(x1, y1);
  covered_.cover(x2, y2);
}

void SvgWriter::leaderText(std::string_view label, double value, std::string_view percent) {
  std::string& text = buffers_->text;
  // assign replaces what the buffer held; the value is then appended behind the label, and
  // labelText escapes the whole.
  text.assign(label);
  appendLeaderValue(text, value, percent);
  labelText(Align::kLeft, text);
}

void SvgWriter::title(double left, double top, double width, std::string_view text) {
  flushSeries();
  MarkupText& out = openElement(kBack);
  // Uses its own box and leaves a pending label box untouched. appendLabelOpen also adds the title
  // to the covered area, so no cover call follows.
  appendLabelOpen(out, titleBox(left, top, width), "<svg class=\"title\" x=\"", Align::kCenter);
  appendXmlEscaped(out, text);
  out += "</text></svg>"sv;
  closeElement();
}

}  // namespace orvo
