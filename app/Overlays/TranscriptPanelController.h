#pragma once
// The live transcript panel of the live-transcript display mode: it shows the
// drafts while the user speaks and the final text after recognition. It acts
// only while the settings' display mode is the live transcript.
// Main thread only; no operation fails.

#include "app/Core/EngineState.h"

#include <string>

namespace tolvane {

class TranscriptPanelController {
public:
  virtual ~TranscriptPanelController() = default;

  // listening presents an empty panel; transcribing and injecting mark it
  // finalizing; idle and error clear and hide it.
  virtual void update(const EngineState& state) = 0;
  // Marks a transcription that takes longer than usual.
  virtual void setSlow(bool slow) = 0;
  // The text to show: a sanitized draft, or the final text.
  virtual void setDraft(const std::string& text) = 0;
};

}  // namespace tolvane
