#pragma once
// The failure notice's metrics, glyph colour and timing rules.

#include "platform/graphics/Color.h"

#include <string_view>

namespace tolvane::ErrorToastStyle {

inline constexpr double hPadding = 18;
inline constexpr double vPadding = 13;
inline constexpr double cornerRadius = 16;
inline constexpr double screenMargin = 14;
inline constexpr double glyphGap = 10;
inline constexpr int maxLines = 3;
inline constexpr double maxWidth = 460;
inline constexpr const char* glyph = "exclamationmark.triangle.fill";
inline constexpr const char* accessiblePrefix = "Dictation failed. ";

// The message's font size for a transcript text size: 13 for small text, 16 above.
double fontSize(double transcriptPointSize);
// round(1.05 × the message's font size): 14 with 13-point text, 17 with 16.
double glyphSize(double fontSize);
// How long a notice for `message` stays, in seconds: 0.045 s per character
// plus 2 s, at least 4 s and at most 7 s.
double duration(std::string_view message);
// The glyph's colour.
platform::Color alert(bool dark);

}  // namespace tolvane::ErrorToastStyle
