#pragma once
// What the live transcript panel shows. The panel's controller is its only
// writer; every assignment is announced through `changes`, so the view
// redraws. Times are seconds on the main loop's clock. Main thread only.

#include "app/Core/TranscriptTextSize.h"
#include "platform/core/Published.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

class TranscriptPanelModel {
public:
  platform::ChangeNotifier changes;
  // The text shown so far (the typewriter's progress); ignored while `placeholder`.
  platform::Published<std::string> text{std::string(), &changes};
  // No draft yet: the view shows the dimmed waiting text instead.
  platform::Published<bool> placeholder{false, &changes};
  platform::Published<bool> glow{true, &changes};
  // Words were cut from the head: the view fades the top line out.
  platform::Published<bool> isTrimmed{false, &changes};
  // One line: centred instead of leading-aligned.
  platform::Published<bool> centered{false, &changes};
  // Capture has ended: no caret, dimmer text, glow and counts.
  platform::Published<bool> finalizing{false, &changes};
  platform::Published<bool> slow{false, &changes};
  platform::Published<double> fontSize{pointSize(TranscriptTextSize::standard), &changes};
  platform::Published<std::int64_t> wordsAdded{0, &changes};
  platform::Published<std::int64_t> wordsChanged{0, &changes};
  // When the current correction pulse began; none when no pulse runs.
  platform::Published<std::optional<double>> pulseStart{std::nullopt, &changes};
  // The character of `text` where the corrected tail begins.
  platform::Published<std::int64_t> pulseFrom{0, &changes};

  // Counts show only once a word was added; changes alone do not show them.
  bool showsStats() const { return wordsAdded.get() > 0; }
  bool showsFooter() const { return showsStats() || slow.get(); }
};

}  // namespace tolvane
