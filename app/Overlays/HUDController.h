#pragma once
// The heads-up display shown while the user dictates: the coordinator hands
// it every dictation state, the live input level and the slow-transcription
// flag. Created once by the start-up flow, with the shared settings record.
// Main thread only; no operation fails.

#include "app/Core/EngineState.h"

namespace tolvane {

class HUDController {
public:
  virtual ~HUDController() = default;

  // idle hides the display after its visual tail; listening presents it in
  // listening mode; transcribing and injecting switch it to processing;
  // error hides it at once.
  virtual void update(const EngineState& state) = 0;
  // The input level, 0…1 (the recorder's peak ÷ 32767).
  virtual void setLevel(float level) = 0;
  // Marks a transcription that takes longer than usual.
  virtual void setSlow(bool slow) = 0;
};

}  // namespace tolvane
