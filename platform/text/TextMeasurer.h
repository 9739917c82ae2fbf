#pragma once
// Measuring text before it is drawn: a font's vertical metrics, and how a
// text wraps into lines (at word boundaries) within a width, with the extra
// line spacing of a paragraph. All lengths in points. Main thread only.

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <limits>
#include <string>
#include <vector>

namespace platform {

struct FontMetrics {
  double ascender = 0;   // above the baseline, positive
  double descender = 0;  // below the baseline, positive
  double leading = 0;    // the font's own gap between lines
  double lineHeight() const { return ascender + descender + leading; }
  bool operator==(const FontMetrics&) const = default;
};

struct TextLine {
  std::string text;  // UTF-8, without the break
  Rect frame;        // top-left origin of the laid-out text
  double baseline = 0;
  bool operator==(const TextLine&) const = default;
};

struct TextLayout {
  std::vector<TextLine> lines;
  // The smallest rectangle holding every line (width of the widest line).
  Size size;
  bool operator==(const TextLayout&) const = default;
};

class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;

  virtual FontMetrics metrics(const Font& font) = 0;
  // `text` (UTF-8) laid out in lines no wider than `maxWidth` where word
  // breaks allow (a word longer than the width is broken inside), each line
  // `lineSpacing` below the previous line's height. Explicit line feeds break
  // lines.
  virtual TextLayout layout(const std::string& text, const Font& font,
                            double maxWidth = std::numeric_limits<double>::infinity(), double lineSpacing = 0) = 0;
};

}  // namespace platform
