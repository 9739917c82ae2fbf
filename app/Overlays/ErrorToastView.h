#pragma once
// The failure notice's content as a display list: the warning glyph and the
// message in at most three lines (cut with an ellipsis beyond), inside the
// notice's padding. The message is drawn as plain text, never interpreted.
// The glass behind it is the panel's. Main thread only.

#include "platform/graphics/DisplayList.h"
#include "platform/text/TextMeasurer.h"

#include <string>
#include <vector>

namespace tolvane {

class ErrorToastView {
public:
  // The message's ink.
  static constexpr double messageInk = 0.92;

  ErrorToastView(std::string message, double fontSize, platform::TextMeasurer& text);

  // The height the content needs at `width`, in whole points.
  double fittingHeight(double width) const;
  platform::DisplayList draw(platform::Size canvas, bool dark) const;
  // What assistive technology reads: "Dictation failed. " and the message.
  std::string accessibleName() const;

  // The message's lines at a text width: at most three, the third ending in
  // an ellipsis when the message goes on.
  std::vector<platform::TextLine> lines(double textWidth) const;

  const std::string& message() const { return message_; }
  double fontSize() const { return fontSize_; }

private:
  double textWidth(double width) const;

  std::string message_;
  double fontSize_;
  platform::TextMeasurer& text_;
};

}  // namespace tolvane
