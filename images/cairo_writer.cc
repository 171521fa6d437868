// CairoWriter: each vocabulary call as picture shapes, in the layer the SVG image draws it in.
#include "images/cairo_writer.h"

#include "images/picture_png.h"
#include "platform/number_text.h"
#include "render/legend_text.h"

namespace orvo {

namespace {

// The channels run from 0 to 1: 0x66 is 102, and 102 / 255 = 0.4; 0x99 gives 0.6.
constexpr PictureColour kGridColour{0x66 / 255.0, 0x99 / 255.0, 1, false};  // #69f
constexpr PictureColour kDarkColour{0x11 / 255.0, 0x11 / 255.0, 0x11 / 255.0, false};
constexpr PictureColour kWhiteColour{1, 1, 1, false};

// Upper estimates of the picture's room per element the chart announces.
constexpr size_t kTextBytesPerLabel = 32;

// The shade of a bar face: the strong colour darker, or, for a colour text that is no
// "#rgb" / "#rrggbb", the colour it names as it stands.
PictureColour faceShade(std::string_view strong, double factor) {
  const std::optional<Rgb> rgb = parseHexColour(strong);
  if (!rgb) return pictureColour(strong, kPictureBlack);
  const Rgb shade = darkerShade(*rgb, factor);
  return {shade.red / 255.0, shade.green / 255.0, shade.blue / 255.0, false};
}

}  // namespace

CairoWriter::CairoWriter(Response& response, int scale) : response_(response), scale_(scale) {}

// Only the first call writes. The series still open is flushed before encoding, or its line and
// held markers would be missing; when nothing was covered, the response gets no bytes at all.
void CairoWriter::finish() {
  if (finished_) return;
  finished_ = true;
  flushSeries();
  if (covered_.empty()) return;
  response_.write(picturePng(picture_, covered_.frame(), scale_));
}

void CairoWriter::expect(const ChartShapes& shapes) {
  // A bar, with its faces, is one shape; the segments of a series are one line of points.
  const size_t elements =
      shapes.lines + shapes.labels + shapes.bars + shapes.points + shapes.rects + shapes.sectors;
  // Two points per segment is the most segmentClose adds: ten joined segments need 11 of the 20
  // reserved, ten separate ones all 20.
  picture_.reserve(elements, shapes.segments * 2, shapes.labels * kTextBytesPerLabel);
}

void CairoWriter::background(const BackgroundPlacement& placement) {
  flushSeries();
  const std::optional<Box> box = backgroundBox(placement);
  if (!box) return;
  picture_.add(ShapeLayer::kBack, PictureRect{*box, pictureFill(backgroundFill()), kNoColour});
  covered_.cover(*box);
}

void CairoWriter::addLine(double x1, double y1, double x2, double y2, const PictureColour& stroke,
                          bool mirrored, ShapeLayer layer) {
  // Ends an open line first, so that shapes enter the picture in the order of the calls.
  flushSeries();
  const LineEnds ends = mirrored ? mirroredLine(x1, y1, x2, y2) : LineEnds{{x1, y1}, {x2, y2}};
  picture_.add(layer, PictureLine{ends.from, ends.to, stroke});
  covered_.cover(x1, y1);
  covered_.cover(x2, y2);
}

void CairoWriter::plainLine(double x1, double y1, double x2, double y2) {
  addLine(x1, y1, x2, y2, kPictureBlack, true, ShapeLayer::kBack);
}

void CairoWriter::gridLine(double x1, double y1, double x2, double y2) {
  addLine(x1, y1, x2, y2, kGridColour, true, ShapeLayer::kBack);
}

void CairoWriter::addLabel(const Box& box, Align align, std::string_view text, ShapeLayer layer) {
  flushSeries();
  const LabelPlacement placement = labelPlacement(box, align);
  // Covered before the area check, so a label that shows nothing still counts towards the frame.
  covered_.cover(placement.box);
  // The text's viewport: one without area shows nothing.
  if (!(placement.box.width > 0) || !(placement.box.height > 0)) return;
  picture_.add(layer, picture_.text(placement.anchor, placement.textAnchor, text));
}

void CairoWriter::label(const Box& box, Align align, std::string_view text, LabelEnd) {
  addLabel(box, align, text);
}

void CairoWriter::label(const Box& box, Align align, double number, LabelEnd) {
  // The buffer is shared by the calls that build text and the helper appends, so old text must go
  // first.
  text_.clear();
  appendNumberText(text_, number);
  addLabel(box, align, text_);
}

void CairoWriter::labelBox(const Box& box) {
  flushSeries();
  pendingBox_ = box;
}

void CairoWriter::labelText(Align align, std::string_view text, LabelEnd) {
  // The box serves one text only: it is taken and cleared here, and a text without a labelBox call
  // before it gets an empty box at the origin.
  const Box box = pendingBox_.value_or(Box{0, 0, 0, 0});
  pendingBox_.reset();
  addLabel(box, align, text);
}

void CairoWriter::labelText(Align align, double number, LabelEnd end) {
  text_.clear();
  appendNumberText(text_, number);
  labelText(align, std::string_view(text_), end);
}

void CairoWriter::bar(const Box& box, std::string_view strong, std::string_view light, double,
                      double depth, BarGradient gradient, const ShapeCaption&) {
  flushSeries();
  const Box b = normalizedBox(box);
  picture_.add(ShapeLayer::kMiddle, PictureBar{b, depth, faceShade(strong, kBarSideShade),
                                               faceShade(strong, kBarTopShade),
                                               pictureFill(barFill(strong, light, gradient))});
  covered_.cover(b);
  // The faces reach up and to the right by `depth`: a box at left 10, top 20, width 30 with depth
  // 5 also covers the point (45, 15).
  covered_.cover(b.left + b.width + depth, b.top - depth);
}

void CairoWriter::segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                              std::string_view weight, std::string_view series) {
  // Held until segmentClose, so that dash can still change the line type, which starts as 1. The
  // open series is left alone, since only the finished segment shows whether it carries on.
  segment_ = Segment{x1, y1, x2, y2, colour, weight, series, 1};
}

void CairoWriter::dash(double lineType) {
  if (segment_) segment_->lineType = lineType;
}

// Whether `s` starts exactly where the last segment ended and looks the same. Line types are
// compared by their dash pattern, so two numbers that draw alike do not break the line.
bool CairoWriter::continuesSeries(const Segment& s) const {
  return series_.open && series_.last.x == s.x1 && series_.last.y == s.y1 &&
         series_.colour == s.colour && series_.weight == s.weight && series_.series == s.series &&
         dashPattern(series_.lineType) == dashPattern(s.lineType);
}

void CairoWriter::segmentClose() {
  if (!segment_) return;
  const Segment s = *segment_;
  segment_.reset();
  // A joined segment adds only its end: (0,0)-(10,5) and then (10,5)-(20,0) make one line of three
  // points. Any other segment flushes the old line and starts a new run of points.
  if (!continuesSeries(s)) {
    flushSeries();
    series_.open = true;
    series_.colour = s.colour;
    series_.weight = s.weight;
    series_.series = s.series;
    series_.lineType = s.lineType;
    series_.first = picture_.addPoint({s.x1, s.y1});
    covered_.cover(s.x1, s.y1);
  }
  picture_.addPoint({s.x2, s.y2});
  series_.last = {s.x2, s.y2};
  covered_.cover(s.x2, s.y2);
}

void CairoWriter::addMarker(const MarkerShape& marker, std::string_view colour) {
  // A colour text that is no colour: SVG fills such a shape black and strokes it not at all.
  const PictureColour fill = pictureColour(colour, kPictureBlack);
  const PictureColour stroke = pictureColour(colour, kNoColour);
  PictureShape shape;
  if (marker.kind == MarkerShape::Kind::kSquare) {
    shape = PictureRect{marker.bounds, PictureFill{fill, fill}, stroke};
  } else {
    shape = PictureCircle{marker.centre, marker.radius, fill, stroke};
  }
  // While a line is open its markers wait, for two reasons: flushing here would cut the line at
  // every marker, and adding them now would put them before the line they sit on. Coverage is
  // noted at once either way.
  if (series_.open) {
    series_.markers[static_cast<size_t>(marker.layer)].push_back(shape);
  } else {
    picture_.add(marker.layer, shape);
  }
  covered_.cover(marker.bounds);
}

void CairoWriter::marker(double pointType, double x, double y, std::string_view colour,
                         const ShapeCaption&) {
  const MarkerShape shape = markerShape(pointType, x, y);
  if (shape.kind == MarkerShape::Kind::kNone) return;
  addMarker(shape, colour);
}

void CairoWriter::flushSeries() {
  if (!series_.open) return;
  series_.open = false;
  // The line's points are the run from `first` to the end of the picture's points, which holds
  // because a new series starts only after this flush.
  const uint32_t count = picture_.pointCount() - series_.first;
  picture_.add(ShapeLayer::kMiddle,
               PicturePolyline{series_.first, count, pictureColour(series_.colour, kNoColour),
                               strokeWidth(series_.weight), series_.lineType});
  // Markers follow their line into the picture, layer by layer, and the lists are emptied for the
  // next series.
  for (size_t layer = 0; layer < kShapeLayerCount; ++layer) {
    picture_.add(static_cast<ShapeLayer>(layer), series_.markers[layer]);
    series_.markers[layer].clear();
  }
}

void CairoWriter::legendFrame(const Box& box) {
  flushSeries();
  const Box b = normalizedBox(box);
  picture_.add(ShapeLayer::kMiddle,
               PictureRect{b, PictureFill{kWhiteColour, kWhiteColour}, kPictureBlack});
  covered_.cover(b);
}

void CairoWriter::swatch(double left, double top, std::string_view fill, std::string_view fill2) {
  flushSeries();
  const Box box = swatchBox(left, top);
  picture_.add(ShapeLayer::kMiddle,
               PictureRect{box, pictureFill(swatchFill(fill, fill2)), kPictureBlack});
  covered_.cover(box);
}

void CairoWriter::legendValueText(double value, std::string_view percent) {
  text_.clear();
  appendLegendValue(text_, value, percent);
  labelText(Align::kLeft, std::string_view(text_));
}

void CairoWriter::legendCaption(std::string_view caption) { labelText(Align::kLeft, caption); }

void CairoWriter::sector(const Box& box, double start, double sweep, std::string_view light,
                         std::string_view strong, const ShapeCaption&) {
  flushSeries();
  picture_.add(ShapeLayer::kMiddle,
               PictureSector{box, start, sweep, pictureFill(sectorFill(light, strong))});
  // The whole box counts, however small the slice, so the frame does not depend on the angles.
  covered_.cover(box);
}

void CairoWriter::dot(double x, double y) {
  flushSeries();
  const MarkerShape shape = dotShape(x, y);
  picture_.add(shape.layer, PictureCircle{shape.centre, shape.radius, kDarkColour, kDarkColour});
  covered_.cover(shape.bounds);
}

void CairoWriter::leaderLine(double x1, double y1, double x2, double y2) {
  // Drawn between the ends as given, without the mirroring that plainLine and gridLine ask for.
  addLine(x1, y1, x2, y2, kDarkColour, false, ShapeLayer::kMiddle);
}

void CairoWriter::leaderText(std::string_view label, double value, std::string_view percent) {
  text_.assign(label);
  appendLeaderValue(text_, value, percent);
  // Like the legend's texts, this goes into the box set by the labelBox call before it.
  labelText(Align::kLeft, std::string_view(text_));
}

void CairoWriter::title(double left, double top, double width, std::string_view text) {
  addLabel(titleBox(left, top, width), Align::kCenter, text, ShapeLayer::kBack);
}

}  // namespace orvo
