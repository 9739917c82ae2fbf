/*
 * Turns the panel model into a display list. draw places the content inside the padding, reserves
 * a footer row at the bottom when the model shows one, draws the text block above it and strokes a
 * hairline border, then keeps the plain result as lastDrawn_. animateChange snapshots that
 * drawing, so for changeAnimation seconds afterwards draw returns the old and new drawings as two
 * layers with crossing opacities. textBlock cuts each laid-out line into head, pulsing-tail and
 * caret runs by byte offsets into the text plus caret. footer writes the word tally on the left
 * and the slow note at the right edge.
 */
#include "app/Overlays/TranscriptPanelView.h"

#include "TolvaneKit/Dizuruvi/Animation.h"
#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "app/Overlays/TranscriptStyle.h"
#include "app/Overlays/TranscriptText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tolvane {
namespace {

using platform::Color;
namespace Panel = TranscriptStyle;
constexpr Color ink = kit::Dizuruvi::ink;

// `at` moved back over white space that ends text[from, at): a run boundary
// never follows a space, so the width of what precedes it is the width of
// visible text (trailing spaces do not count in measured widths).
std::size_t beforeSpaces(const std::string& text, std::size_t from, std::size_t at) {
  // Each pass re-splits the prefix to find its last cluster, stopping at an empty prefix or a
  // visible cluster; for "ab  " with from 0 and at 4, at goes 4 → 3 → 2.
  while (at > from) {
    const auto clusters = TranscriptText::characters(std::string_view(text).substr(from, at - from));
    if (clusters.empty() || !TranscriptText::isWhitespace(clusters.back())) break;
    at -= clusters.back().size();
  }
  return at;
}

}  // namespace

TranscriptPanelView::TranscriptPanelView(const TranscriptPanelModel& model, platform::TextMeasurer& text)
    : model_(model), text_(text) {}

bool TranscriptPanelView::isMoving(bool reduceMotion, double now) const {
  if (reduceMotion) return false;
  // Before capture ends the caret always breathes, so the view counts as moving whenever it is not
  // finalizing, whatever the cross-fade or pulse state.
  const bool changing = changeStart_ && now - *changeStart_ < changeAnimation;
  return changing || !model_.finalizing.get() || model_.pulseStart.get().has_value();
}

void TranscriptPanelView::animateChange(double now) {
  changeFrom_ = lastDrawn_;
  changeStart_ = now;
}

double TranscriptPanelView::caretOpacity(double now, bool reduceMotion) const {
  if (model_.finalizing.get()) return 0;
  if (reduceMotion) return 0.5;
  // Swings between 0.26 and 0.70 at 2.2 radians per second, a period of about 2.86 s.
  return 0.26 + 0.44 * (0.5 + 0.5 * std::sin(2.2 * now));
}

double TranscriptPanelView::pulseStrength(double now, bool reduceMotion) const {
  if (reduceMotion) return 0;
  return Panel::pulse(now, model_.pulseStart.get());
}

platform::DisplayList TranscriptPanelView::draw(platform::Size canvas, double now, bool reduceMotion, bool dark) {
  const double size = model_.fontSize.get();
  // Clamped at zero, so a canvas smaller than the padding gives an empty content rect rather than
  // a negative size.
  const platform::Rect content{Panel::hPadding, Panel::vPadding, std::max(0.0, canvas.width - 2 * Panel::hPadding),
                               std::max(0.0, canvas.height - 2 * Panel::vPadding)};
  platform::Rect block = content;
  platform::DisplayList list;
  if (model_.showsFooter()) {
    const double rowHeight = Panel::lineHeight(text_, Panel::footerFontSize(size));
    // The footer row sits below the text block, separated from it by footerGap, so the block loses
    // both the gap and the row height.
    block.height = std::max(0.0, content.height - Panel::footerGap(size) - rowHeight);
    list.append(footer({content.x, block.maxY() + Panel::footerGap(size), content.width, rowHeight}, dark));
  }
  list.append(textBlock(block, caretOpacity(now, reduceMotion), pulseStrength(now, reduceMotion), dark));

  constexpr double border = 0.75;
  // Insetting by half the stroke width keeps the 0.75-point line inside the canvas, and the radius
  // shrinks by the same half so the stroke follows the panel's corners.
  const platform::Rect edge = platform::Rect{0, 0, canvas.width, canvas.height}.insetBy(border / 2, border / 2);
  list.stroke(platform::Path::roundedRect(edge, Panel::cornerRadius - border / 2), Color::white(0.16),
              platform::StrokeStyle{border});
  // Stored before any blending, so a later animateChange fades from the plain content, not from a
  // half-blended frame.
  lastDrawn_ = list;

  // Once the fade has run its length, or under reduce motion, the snapshot is dropped, so isMoving
  // stops reporting a change.
  if (!changeStart_ || reduceMotion || !(now - *changeStart_ < changeAnimation)) {
    changeStart_.reset();
    changeFrom_ = {};
    return list;
  }
  const double p = kit::eased(kit::Animation::Curve::easeInOut, (now - *changeStart_) / changeAnimation);
  // Made from a copy, so changeFrom_ stays intact for the following frames of the same fade.
  platform::Layer before = platform::DisplayList(changeFrom_).takeAsLayer();
  before.opacity = 1 - p;
  platform::Layer after = list.takeAsLayer();
  after.opacity = p;
  platform::DisplayList blended;
  blended.layer(std::move(before));
  blended.layer(std::move(after));
  return blended;
}

platform::DisplayList TranscriptPanelView::textBlock(const platform::Rect& block, double caret, double pulse,
                                                     bool dark) const {
  const bool placeholder = model_.placeholder.get();
  const bool finalizing = model_.finalizing.get();
  const double size = model_.fontSize.get();
  const std::string shown = placeholder ? Panel::waiting : model_.text.get();
  const double opacity = placeholder ? faintestInk : finalizing ? finalizingInk : textInk;
  const auto clusters = TranscriptText::characters(shown);
  // pulseFrom is clamped to the number of clusters: 7 on a five-cluster text gives 5, so the whole
  // text keeps the head colour. The placeholder has no head at all.
  const auto split = placeholder ? 0
                                 : static_cast<std::size_t>(std::clamp<std::int64_t>(
                                       model_.pulseFrom.get(), 0, static_cast<std::int64_t>(clusters.size())));
  // The caret is appended before layout so it wraps and is measured together with the text.
  const std::string full = shown + Panel::caret;
  std::size_t headEnd = 0;
  // Converts the cluster count into a byte offset, then backs off trailing spaces so the head run
  // ends on visible text.
  for (std::size_t i = 0; i < split; ++i) headEnd += clusters[i].size();
  headEnd = beforeSpaces(full, 0, headEnd);
  // Trailing spaces of the text join the caret's run.
  const std::size_t caretStart = beforeSpaces(full, 0, shown.size());

  const Color headColour = ink.withOpacity(opacity);
  const Color tailColour = (pulse > 0 ? Panel::pulseInk(pulse, dark) : ink).withOpacity(opacity);
  const Color caretColour = ink.withOpacity(caret);
  const platform::Font font = Panel::measuringFont(size);
  const auto layout = text_.layout(full, font, block.width, Panel::lineSpacing(size));

  platform::DisplayList runs;
  std::size_t cursor = 0;
  const std::size_t shownLines = std::min<std::size_t>(layout.lines.size(), Panel::maxLines);
  for (std::size_t i = 0; i < shownLines; ++i) {
    const auto& line = layout.lines[i];
    if (line.text.empty()) continue;
    const double lineX = model_.centered.get() ? block.x + (block.width - line.frame.width) / 2 : block.x;
    const double baseline = block.y + line.baseline;
    // Searching from the previous line's end maps repeated words to the right occurrence. A line
    // that cannot be found is drawn whole in the head colour, and the cursor stays where it was.
    const std::size_t start = full.find(line.text, cursor);
    if (start == std::string::npos) {
      runs.text(line.text, {lineX, baseline}, font, headColour);
      continue;
    }
    const std::size_t end = start + line.text.size();
    cursor = end;
    // Each run is its range clipped to this line. For a line [10, 30) with headEnd 5 and
    // caretStart 28 the cuts are {10, 10, 28, 30}, so there is no head, the tail is 10–28 and the
    // caret run is 28–30.
    const std::size_t cuts[] = {start, std::clamp(headEnd, start, end), std::clamp(caretStart, start, end), end};
    const Color colours[] = {headColour, tailColour, caretColour};
    for (int k = 0; k < 3; ++k) {
      if (cuts[k + 1] <= cuts[k]) continue;
      // A run that does not start the line is placed by measuring the line's text before it.
      const double x = cuts[k] == start ? 0 : text_.layout(full.substr(start, cuts[k] - start), font).size.width;
      runs.text(full.substr(cuts[k], cuts[k + 1] - cuts[k]), {lineX + x, baseline}, font, colours[k]);
    }
  }

  platform::Layer layer = runs.takeAsLayer();
  // Two soft shadows, about half as strong while the final text is inserted; the placeholder has
  // none.
  if (model_.glow.get() && !placeholder) {
    layer.shadows.push_back({ink.withOpacity(finalizing ? 0.13 : 0.28), 3, {}});
    layer.shadows.push_back({ink.withOpacity(finalizing ? 0.07 : 0.16), 8, {}});
  }
  if (pulse > 0) layer.shadows.push_back({Panel::pulseHalo().withOpacity(pulse * 0.34), 7, {}});
  if (model_.isTrimmed.get()) {
    // Guarding small heights keeps the division below finite. With a 20-point line and a 70-point
    // block, f = 17 / 70 ≈ 0.24, so the top quarter fades in from transparent.
    const double h = block.height <= 1 ? 1 : block.height;
    const double f = std::min(Panel::lineHeight(text_, size) * 0.85 / h, 1.0);
    layer.mask = platform::LinearGradient{{block.x, block.y},
                                          {block.x, block.y + h},
                                          {{0, Color::black(0)}, {0.55 * f, Color::black(0.3)}, {f, Color::black(1)}}};
  }
  platform::DisplayList list;
  list.layer(std::move(layer));
  return list;
}

platform::DisplayList TranscriptPanelView::footer(const platform::Rect& row, bool dark) const {
  const double fs = Panel::footerFontSize(model_.fontSize.get());
  const platform::Font font{fs, platform::Font::Weight::medium};
  const auto metrics = text_.metrics(font);
  // Puts the baseline so that the ascender-plus-descender box is centred in the row.
  const double baseline = row.y + (row.height - (metrics.ascender + metrics.descender)) / 2 + metrics.ascender;
  const double spacing = std::round(fs * 0.45);
  auto width = [&](const std::string& s) { return text_.layout(s, font).size.width; };

  platform::DisplayList list;
  // The tally appears only once a word has been added, and the changed count only when it is at
  // least one, drawn after a true minus sign.
  if (model_.wordsAdded.get() >= 1) {
    double x = row.x;
    auto put = [&](const std::string& s, const Color& colour) {
      list.text(s, {x, baseline}, font, colour);
      x += width(s);
    };
    put(wordsLabel, ink.withOpacity(faintestInk));
    auto stat = [&](const char* sign, std::int64_t count, const Color& colour) {
      x += spacing;
      put(sign, colour);
      put(std::to_string(count), colour);
    };
    stat("+", model_.wordsAdded.get(), Panel::added(dark));
    if (model_.wordsChanged.get() >= 1) stat("\u2212", model_.wordsChanged.get(), Panel::changed(dark));
  }
  if (model_.slow.get()) {
    // Right-aligned at the row's end and drawn independently of the tally.
    list.text(slowNote, {row.maxX() - width(slowNote), baseline}, font, ink.withOpacity(faintestInk));
  }
  return list;
}

}  // namespace tolvane
