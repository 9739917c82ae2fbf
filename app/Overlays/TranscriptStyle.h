#pragma once
// The live transcript panel's fixed metrics, its two texts, the formulas that
// derive fonts and heights from the chosen text size, the colours of the word
// tallies and of the correction pulse, and the pulse's fading curve. Sizes
// are font sizes in points. Colours that differ between the light and the
// dark appearance take the appearance as an argument. Main thread only.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/text/TextMeasurer.h"

#include <optional>

namespace tolvane::TranscriptStyle {

inline constexpr double hPadding = 18;
inline constexpr double vPadding = 13;
inline constexpr double cornerRadius = 16;
inline constexpr int maxLines = 3;
inline constexpr double screenMargin = 14;
// A thin space, then a left one-eighth block: drawn after the text and part of
// every measurement.
inline constexpr const char* caret = "\u2009\u258F";
inline constexpr const char* waiting = "Listening\u2026";
inline constexpr double pulseDuration = 0.8;

// The transcript's font: regular weight in the rounded design.
platform::Font measuringFont(double size);
// ceiling(ascender + descender + leading) of measuringFont(size).
double lineHeight(platform::TextMeasurer& text, double size);
double lineSpacing(double size);
double footerFontSize(double size);
double footerGap(double size);
double footerRowHeight(platform::TextMeasurer& text, double size);
// The panel's height for `lines` (clamped to 1…3) lines of text, with the
// footer row when `footer` is true.
double height(platform::TextMeasurer& text, int lines, double size, bool footer);

platform::Color added(bool dark);
platform::Color changed(bool dark);
platform::Color pulseHalo();
// The ink of pulsing text: the label colour moved towards the pulse blue by
// 0.55 × intensity; the plain ink at intensity 0 or below.
platform::Color pulseInk(double intensity, bool dark);

// The pulse's intensity at `now` (seconds): 1 at `start`, falling to 0 over
// pulseDuration; 0 without a start, before it, and after the pulse.
double pulse(double now, std::optional<double> start);

}  // namespace tolvane::TranscriptStyle
