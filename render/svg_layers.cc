// How the SVG writer lays its three layers out: the middle one straight in the page text where
// it can be, the others in buffers, closed into one <svg> around the drawing at finish().
#include <cmath>

#include "render/svg_text.h"
#include "render/svg_writer.h"

namespace orvo {

using namespace svg;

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

// Buffers larger than this (a chart of some 1,000 rows) are not kept for the next writer, so
// that a page thread holds on to little once a large chart is drawn.
constexpr size_t kKeptCapacity = size_t{1} << 20;

constexpr std::string_view kChartEnd = "</g></svg>";

}  // namespace

void SvgWriter::Buffers::clear() {
  for (std::string& s : layers) s.clear();
  for (std::string& s : seriesMarkers) s.clear();
  defs.clear();
  points.clear();
  gradientNames.clear();
}

std::unique_ptr<SvgWriter::Buffers>& SvgWriter::spareBuffers() {
  thread_local std::unique_ptr<Buffers> spare;
  return spare;
}

SvgWriter::SvgWriter(Response& response, Frame frame)
    : response_(response), page_(appendableResponse(response)), frame_(frame) {
  std::unique_ptr<Buffers>& spare = spareBuffers();
  buffers_ = spare ? std::move(spare) : std::make_unique<Buffers>();
}

SvgWriter::~SvgWriter() {
  // Before the buffers they may be appending to are handed on.
  markup_.settle();
  settleDefinitions();
  bool small = true;
  for (const std::string& s : buffers_->layers) small = small && s.capacity() <= kKeptCapacity;
  for (const std::string& s : buffers_->seriesMarkers)
    small = small && s.capacity() <= kKeptCapacity;
  small = small && buffers_->defs.capacity() <= kKeptCapacity &&
          buffers_->points.capacity() <= kKeptCapacity;
  std::unique_ptr<Buffers>& spare = spareBuffers();
  if (!small || spare) return;
  buffers_->clear();
  spare = std::move(buffers_);
}

void SvgWriter::expect(const ChartShapes& shapes) {
  if (!page_) return;
  page_->reserve(kChartBytes + shapes.lines * kLineBytes + shapes.labels * kLabelBytes +
                 shapes.bars * kBarBytes + shapes.segments * kSegmentBytes +
                 shapes.points * kPointBytes + shapes.rects * kRectBytes +
                 shapes.sectors * kSectorBytes);
}

MarkupText& SvgWriter::openElement(Layer which) {
  std::string* text = which == kMiddle && page_ ? page_->beginAppend() : nullptr;
  if (text) {
    if (!chartStart_) chartStart_ = text->size();
    element_ = text;
    elementStart_ = text->size();
  }
  return openText(text ? *text : layer(which));
}

MarkupText& SvgWriter::openText(std::string& text) {
  markup_.start(text);
  return markup_;
}

void SvgWriter::closeElement() {
  markup_.settle();
  if (!element_) return;
  element_ = nullptr;
  page_->endAppend(elementStart_);
}

std::string& SvgWriter::chartPrefix() {
  settleDefinitions();
  const Box frame = covered_.frame();
  std::string& head = buffers_->text;
  head.clear();
  if (frame_ == Frame::kDocument) {
    appendDocumentHead(head, frame);
  } else {
    appendPageHead(head, frame);
  }
  head += layer(kBack);
  return head;
}

void SvgWriter::writeCollected() {
  // The parts are written one after another, without copying the drawing into one text, on
  // a page that has room for all of them.
  const std::string& prefix = chartPrefix();
  const std::string& middle = layer(kMiddle);
  const std::string& top = layer(kTop);
  response_.reserve(prefix.size() + middle.size() + top.size() + kChartEnd.size());
  response_.write(prefix);
  if (!middle.empty()) response_.write(middle);
  if (!top.empty()) response_.write(top);
  response_.write(kChartEnd);
}

void SvgWriter::writeAroundPage() {
  std::string* text = page_->beginAppend();
  if (!text) return;  // the page has ended: nothing is written to it any more
  if (!chartStart_) chartStart_ = text->size();
  page_->insert(*chartStart_, chartPrefix());
  const size_t start = text->size();
  *text += layer(kTop);
  *text += kChartEnd;
  page_->endAppend(start);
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
      if (page_ && chartStart_) page_->truncate(*chartStart_);
    } else if (page_) {
      writeAroundPage();
    } else {
      writeCollected();
    }
  } catch (...) {
    // No half chart stays in the page: without its head or its end it would be no <svg>.
    if (page_ && chartStart_) page_->truncate(*chartStart_);
    throw;
  }
}

}  // namespace orvo
