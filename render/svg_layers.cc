// How the SVG writer lays its three layers out: the middle one straight in the page text where
// it can be, the others in buffers, closed into one <svg> around the drawing at finish().
#include <cmath>
#include <string_view>

#include "render/svg_text.h"
#include "render/svg_writer.h"

namespace orvo {

using namespace svg;
using namespace std::string_view_literals;

namespace {

// Upper estimates of an element's bytes with numbers of up to 17 characters and texts of up to
// 64 bytes, the gradient definition of a shape that has its own included. An estimate that
// falls short only makes the page grow once more.
constexpr size_t kLineBytes = 160;
constexpr size_t kLabelBytes = 288;
constexpr size_t kBarBytes = 896;
constexpr size_t kSegmentBytes = 48;  // a point of the series' polyline
constexpr size_t kPointBytes = 320;
constexpr size_t kRectBytes = 320;
constexpr size_t kSectorBytes = 672;
constexpr size_t kChartBytes = 4096;  // the head, the background, the title and the end

// Buffers larger than this are not kept for the next writer, so that a page thread holds on
// to a bounded amount once a very large chart is drawn; the smaller ones are. Keeping them pays
// where every page's memory is fresh (render_bench --heap=fresh): a 10,000-row chart's
// gradient definitions (about 2 MB for a pie) and their id set, regrown by doubling for every
// chart when only buffers up to 1 MiB were kept, took the legend pie from 1.08x to 1.44x of its
// floor with the page text itself already kept (platform/page_text_pool.h).
constexpr size_t kKeptCapacity = size_t{4} << 20;

constexpr std::string_view kChartEnd = "</g></svg>";

}  // namespace

void SvgWriter::Buffers::clear() {
  for (std::string& s : layers) s.clear();
  points.clear();
  gradients.clear();
}

namespace {

void releaseIfLarger(std::string& text, size_t most) {
  if (text.capacity() > most) std::string().swap(text);
}

}  // namespace

void SvgWriter::Buffers::release(size_t most) {
  for (std::string& s : layers) releaseIfLarger(s, most);
  for (std::string* s : {&points, &text, &headEnd, &polyline, &arcEnd, &pieCentre, &pieArc}) {
    releaseIfLarger(*s, most);
  }
  gradients.release(most);
}

std::unique_ptr<SvgWriter::Buffers>& SvgWriter::spareBuffers() {
  thread_local std::unique_ptr<Buffers> spare;
  return spare;
}

SvgWriter::SvgWriter(Response& response, Frame frame)
    : response_(response), text_(response.appendText()), frame_(frame) {
  std::unique_ptr<Buffers>& spare = spareBuffers();
  buffers_ = spare ? std::move(spare) : std::make_unique<Buffers>();
}

SvgWriter::~SvgWriter() {
  // A chart never finished is no <svg>: its bytes leave the text (which then holds nothing
  // more to hand on).
  if (!finished_ && chartStart_) {
    markup_.abandon();
    response_.truncate(*chartStart_);
    response_.releaseAppended();
  }
  // Before the buffers they may be appending to are handed on.
  markup_.settle();
  std::unique_ptr<Buffers>& spare = spareBuffers();
  if (spare) return;
  buffers_->clear();
  buffers_->release(kKeptCapacity);
  spare = std::move(buffers_);
}

void SvgWriter::expect(const ChartShapes& shapes) {
  response_.reserve(kChartBytes + shapes.lines * kLineBytes + shapes.labels * kLabelBytes +
                    shapes.bars * kBarBytes + shapes.segments * kSegmentBytes +
                    shapes.points * kPointBytes + shapes.rects * kRectBytes +
                    shapes.sectors * kSectorBytes);
}

size_t SvgWriter::chartStart() {
  if (!chartStart_) {
    response_.holdAppended();
    chartStart_ = text_.size();
  }
  return *chartStart_;
}

MarkupText& SvgWriter::openElement(Layer which) {
  if (which != kMiddle) return openText(layer(which));
  chartStart();
  element_ = &text_;
  elementStart_ = element_->size();
  return openText(*element_);
}

MarkupText& SvgWriter::openText(std::string& text) {
  markup_.start(text);
  return markup_;
}

void SvgWriter::closeElement() {
  markup_.settle();
  if (!element_) return;
  element_ = nullptr;
  response_.endAppend(elementStart_);
}

void SvgWriter::writeAroundMiddle() {
  const Box frame = covered_.frame();
  std::string& head = buffers_->text;
  std::string& afterDefinitions = buffers_->headEnd;
  head.clear();
  afterDefinitions.clear();
  if (frame_ == Frame::kDocument) {
    appendDocumentHead(head, afterDefinitions, frame);
  } else {
    appendPageHead(head, afterDefinitions, frame);
  }
  // In front of the middle layer: the head, the definitions, the back layer, in one move.
  const std::string& definitions = buffers_->gradients.text();
  const bool defined = !definitions.empty();
  const std::string_view prefix[] = {head,
                                     defined ? "<defs>"sv : ""sv,
                                     definitions,
                                     defined ? "</defs>"sv : ""sv,
                                     afterDefinitions,
                                     layer(kBack)};
  const size_t at = chartStart();
  response_.insert(at, prefix);
  const size_t start = text_.size();
  text_ += layer(kTop);
  text_ += kChartEnd;
  response_.endAppend(start);
  response_.releaseAppended();
}

void SvgWriter::dropChart() {
  if (!chartStart_) return;
  response_.truncate(*chartStart_);
  response_.releaseAppended();
}

void SvgWriter::finish() {
  if (finished_) return;
  finished_ = true;
  if (element_) {  // an element an error left unfinished
    markup_.abandon();
    element_->resize(elementStart_);
  } else {
    markup_.settle();
  }
  element_ = nullptr;
  try {
    flushSeries();
    if (covered_.empty()) {
      dropChart();
    } else {
      writeAroundMiddle();
    }
  } catch (...) {
    // No half chart stays in the page: without its head or its end it would be no <svg>.
    dropChart();
    throw;
  }
}

}  // namespace orvo
