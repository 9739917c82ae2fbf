/*
 * Lays out and draws the notice content: textWidth takes the padding, glyph and gap off the panel
 * width, lines lays the message out at that width and cuts it to three lines, and both
 * fittingHeight and draw go through lines, so the measured height and the drawn text match. The
 * text measurer is held by reference and must outlive the view.
 */
#include "app/Overlays/ErrorToastView.h"

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "app/Overlays/ErrorToastStyle.h"
#include "app/Overlays/TranscriptStyle.h"
#include "app/Overlays/TranscriptText.h"
#include "platform/symbols/SymbolImages.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

namespace Toast = ErrorToastStyle;
constexpr const char* ellipsis = "\u2026";

platform::Font messageFont(double size) { return platform::Font{size, platform::Font::Weight::regular}; }

}  // namespace

ErrorToastView::ErrorToastView(std::string message, double fontSize, platform::TextMeasurer& text)
    : message_(std::move(message)), fontSize_(fontSize), text_(text) {}

// For example, a width of 460 with 13-point text (a 14-point glyph) leaves 460 − 36 − 14 − 10 =
// 400; narrow widths give 0, never a negative value.
double ErrorToastView::textWidth(double width) const {
  return std::max(0.0, width - 2 * Toast::hPadding - Toast::glyphSize(fontSize_) - Toast::glyphGap);
}

std::vector<platform::TextLine> ErrorToastView::lines(double width) const {
  const platform::Font font = messageFont(fontSize_);
  auto layout = text_.layout(message_, font, width, TranscriptStyle::lineSpacing(fontSize_)).lines;
  if (layout.size() <= static_cast<std::size_t>(Toast::maxLines)) return layout;
  layout.resize(Toast::maxLines);
  // The last line kept ends in an ellipsis, losing characters until it fits.
  auto& last = layout.back();
  auto characters = TranscriptText::characters(last.text);
  std::string cut;
  // keep runs from the line's full character count down to 0; each try joins the first keep
  // characters, trims them, appends the ellipsis and measures the result on one line. The first
  // try that fits wins, and at 0 the ellipsis stands alone.
  for (std::size_t keep = characters.size() + 1; keep-- > 0;) {
    cut = TranscriptText::trimmed(TranscriptText::joined(characters, 0, keep)) + ellipsis;
    if (keep == 0 || text_.layout(cut, font).size.width <= width) break;
  }
  last.text = cut;
  // The width is measured again so the line's frame matches the cut text.
  last.frame.width = text_.layout(cut, font).size.width;
  return layout;
}

double ErrorToastView::fittingHeight(double width) const {
  const auto shown = lines(textWidth(width));
  // The text height is where the last line ends; with no lines it is 0, and the glyph sets the
  // height.
  const double textHeight = shown.empty() ? 0 : shown.back().frame.maxY();
  const double glyph = Toast::glyphSize(fontSize_);
  // For example, 13-point text whose last line ends at 50 gives ceil(26 + max(50, 14)) = 76.
  return std::ceil(2 * Toast::vPadding + std::max(textHeight, glyph));
}

platform::DisplayList ErrorToastView::draw(platform::Size canvas, bool dark) const {
  const double glyph = Toast::glyphSize(fontSize_);
  const double textX = Toast::hPadding + glyph + Toast::glyphGap;
  const auto shown = lines(textWidth(canvas.width));
  const platform::Font font = messageFont(fontSize_);
  platform::DisplayList list;
  // The glyph stands on the first line's baseline.
  const double firstBaseline = Toast::vPadding + (shown.empty() ? glyph : shown.front().baseline);
  // The glyph box's bottom edge sits on the first baseline, so the glyph rests on the line of
  // text.
  const platform::Rect glyphBox{Toast::hPadding, firstBaseline - glyph, glyph, glyph};
  if (auto symbol = platform::symbolDrawing(Toast::glyph, glyphBox, Toast::alert(dark))) list.append(*symbol);
  for (const auto& line : shown) {
    // Each line is placed at its own baseline, offset by the top padding, to the right of the
    // glyph.
    list.text(line.text, {textX, Toast::vPadding + line.baseline}, font, kit::Dizuruvi::ink.withOpacity(messageInk));
  }
  return list;
}

std::string ErrorToastView::accessibleName() const { return Toast::accessiblePrefix + message_; }

}  // namespace tolvane
