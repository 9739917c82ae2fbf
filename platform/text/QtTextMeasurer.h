#pragma once
// Text measurement with Qt's QTextLayout in the application's text font
// (textFontFamily). Needs a Qt GUI application. Main thread only.

#include "platform/text/TextMeasurer.h"

namespace platform {

class QtTextMeasurer final : public TextMeasurer {
public:
  FontMetrics metrics(const Font& font) override;
  TextLayout layout(const std::string& text, const Font& font, double maxWidth, double lineSpacing) override;
};

}  // namespace platform
