#pragma once
// The content of the live transcript panel as a display list: the transcript
// (or the dimmed waiting text) with a breathing caret at its end, a soft glow,
// the correction pulse over the corrected tail, a fade at the top when old
// words were cut, a footer with the word counts and the slow note, and a
// hairline border. The glass behind it is the panel's. Text is drawn as plain
// text, never interpreted. A function of the model, the time, the
// reduce-motion preference and the appearance, except while a change the
// controller animates cross-fades from the drawing before it. Main thread only.

#include "app/Overlays/TranscriptPanelModel.h"
#include "platform/graphics/DisplayList.h"
#include "platform/text/TextMeasurer.h"

#include <optional>

namespace tolvane {

class TranscriptPanelView {
public:
  static constexpr const char* slowNote = "taking longer than usual";
  static constexpr const char* wordsLabel = "words";
  // The ink of the transcript's words, and of the final words, dimmed,
  // while they are transcribed and inserted.
  static constexpr double textInk = 0.92;
  static constexpr double finalizingInk = 0.72;
  // The faintest the panel draws its ink for text (the "Listening…"
  // placeholder, the tally's label, the slow note): dimmed, still read at
  // 3:1 on the panel's glass.
  static constexpr double faintestInk = 0.6;
  static constexpr double frameInterval = 1.0 / 30;
  static constexpr double changeAnimation = 0.18;  // seconds, ease-in-out

  TranscriptPanelView(const TranscriptPanelModel& model, platform::TextMeasurer& text);

  // The content filling a panel of `canvas` points at `now` (seconds on the
  // loop's clock, which also sets the caret's phase).
  platform::DisplayList draw(platform::Size canvas, double now, bool reduceMotion, bool dark);

  // The model is about to change in a way that shows gradually: the drawing
  // made last cross-fades into the new one over changeAnimation from `now`.
  void animateChange(double now);

  // True while the drawing changes by itself (the caret breathing before
  // capture ends, a running pulse, a change cross-fading at `now`): only then
  // does it need redrawing every frameInterval.
  bool isMoving(bool reduceMotion, double now) const;

  // The caret's opacity and the pulse's strength drawn at `now`.
  double caretOpacity(double now, bool reduceMotion) const;
  double pulseStrength(double now, bool reduceMotion) const;

private:
  platform::DisplayList textBlock(const platform::Rect& block, double caretOpacity, double pulse, bool dark) const;
  platform::DisplayList footer(const platform::Rect& row, bool dark) const;

  const TranscriptPanelModel& model_;
  platform::TextMeasurer& text_;
  platform::DisplayList lastDrawn_;
  platform::DisplayList changeFrom_;
  std::optional<double> changeStart_;
};

}  // namespace tolvane
