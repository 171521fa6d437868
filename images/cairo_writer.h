// CairoWriter: the chart vocabulary (render/chart_vocabulary.h) drawn as a PNG image with
// cairo: the same shapes, colours, gradients and texts as the SVG image of the chart
// (SvgWriter::Frame::kDocument, render/svg_writer.h), from the same geometry
// (render/shape_geometry.h), without a text form in between. The shapes are collected in a
// ChartPicture (images/chart_picture.h) as they are drawn; finish() paints them onto an image
// of the area they cover at the writer's scale and writes its PNG bytes to the response in
// one write (images/picture_png.h). A chart that covers nothing writes nothing.
//
// As in SVG, connected segments of one series (same colour, weight, caption and dash) are one
// line, the markers drawn with it painted after it; labels with an empty box are not drawn;
// texts are display text (images/chart_text.h). Shapes carry no captions (a PNG shows none).
//
// A writer belongs to one page and one thread, like the page's Response.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "images/chart_picture.h"
#include "platform/host.h"
#include "render/chart_vocabulary.h"
#include "render/shape_geometry.h"

namespace orvo {

class CairoWriter final : public ChartVocabulary {
 public:
  // Writes into `response`, which must outlive the writer, at `scale` (1 to 3) device pixels
  // per pixel.
  CairoWriter(Response& response, int scale);
  CairoWriter(const CairoWriter&) = delete;
  CairoWriter& operator=(const CairoWriter&) = delete;

  bool showsCaptions() const override { return false; }
  // Paints the picture and writes its PNG, once; nothing when nothing was drawn. Fails as
  // picturePng does (a picture too large, no memory for it, the page's deadline, cairo
  // missing), writing nothing.
  void finish() override;
  // Makes room in the picture for the shapes the chart will draw.
  void expect(const ChartShapes& shapes) override;

  void background(const BackgroundPlacement& placement) override;
  void plainLine(double x1, double y1, double x2, double y2) override;
  void gridLine(double x1, double y1, double x2, double y2) override;
  // A PNG has no conditional blocks: a label group is its labels.
  void openLabelGroup() override {}

  void label(const Box& box, Align align, std::string_view text,
             LabelEnd end = LabelEnd::kShape) override;
  void label(const Box& box, Align align, double number, LabelEnd end = LabelEnd::kShape) override;
  void labelBox(const Box& box) override;
  void labelText(Align align, std::string_view text, LabelEnd end = LabelEnd::kShape) override;
  void labelText(Align align, double number, LabelEnd end = LabelEnd::kShape) override;

  void bar(const Box& box, std::string_view strong, std::string_view light, double thickness,
           double depth, BarGradient gradient, const ShapeCaption& caption = {}) override;

  void segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                   std::string_view weight, std::string_view series = {}) override;
  void dash(double lineType) override;
  void segmentClose() override;
  void marker(double pointType, double x, double y, std::string_view colour,
              const ShapeCaption& caption = {}) override;

  void legendFrame(const Box& box) override;
  void swatch(double left, double top, std::string_view fill, std::string_view fill2) override;
  void legendValueText(double value, std::string_view percent) override;
  void legendCaption(std::string_view caption) override;

  void sector(const Box& box, double start, double sweep, std::string_view light,
              std::string_view strong, const ShapeCaption& caption = {}) override;
  void dot(double x, double y) override;
  void leaderLine(double x1, double y1, double x2, double y2) override;
  void leaderText(std::string_view label, double value, std::string_view percent) override;

  void title(double left, double top, double width, std::string_view text) override;

 private:
  // A segment between segmentOpen and segmentClose; its texts are the caller's, which live
  // for the whole series.
  struct Segment {
    double x1, y1, x2, y2;
    std::string_view colour, weight, series;
    double lineType = 1;
  };

  // The series line being collected: its first point and count in the picture, and the
  // markers drawn with it, by layer.
  struct Series {
    bool open = false;
    Point last{};
    std::string colour, weight, series;
    double lineType = 1;
    uint32_t first = 0;
    std::vector<PictureShape> markers[kShapeLayerCount];
  };

  void addLine(double x1, double y1, double x2, double y2, const PictureColour& stroke,
               bool mirrored, ShapeLayer layer);
  // A label's text in its box, in the middle layer (the title's in the back layer).
  void addLabel(const Box& box, Align align, std::string_view text,
                ShapeLayer layer = ShapeLayer::kMiddle);
  void addMarker(const MarkerShape& marker, std::string_view colour);
  // Adds the series line collected so far, then its markers.
  void flushSeries();
  bool continuesSeries(const Segment& s) const;

  Response& response_;
  int scale_;
  ChartPicture picture_;
  CoveredArea covered_;
  std::optional<Box> pendingBox_;  // a label box waiting for its text
  std::optional<Segment> segment_;
  Series series_;
  std::string text_;  // a label text assembled from its parts
  bool finished_ = false;
};

}  // namespace orvo
