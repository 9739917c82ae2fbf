#pragma once
// Deterministic text measurement for tests, independent of installed fonts:
// every code point is 0.5 × the point size wide (1 × for East Asian wide
// characters, 0.25 × for a space), the ascender is 0.8 ×, the descender
// 0.2 ×, no leading. Lines wrap greedily at spaces; a word wider than the
// line is broken between code points.

#include "platform/text/TextMeasurer.h"

namespace platform {

class FakeTextMeasurer final : public TextMeasurer {
public:
  FontMetrics metrics(const Font& font) override;
  TextLayout layout(const std::string& text, const Font& font, double maxWidth, double lineSpacing) override;

  // The width of `text` on one line.
  static double width(const std::string& text, const Font& font);
};

}  // namespace platform
