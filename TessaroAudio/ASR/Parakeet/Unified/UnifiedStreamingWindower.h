#pragma once
// Plans the overlapping windows of the streaming Unified recognizer: each
// window is leftFrames + chunkFrames + rightFrames encoder frames at most and
// ends chunkSamples after the previous one (the first also waits for its
// look-ahead). The recognizer decodes only the frames of a window that lie at
// or after `decodedFrames` and before its look-ahead; the final window has no
// look-ahead, so the frames held back until then get decoded.
//
// Sample and frame indexes are global: counted from the last reset.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"

#include <cstdint>
#include <optional>

namespace tessaro {

struct UnifiedStreamingWindower {
  struct Plan {
    std::int64_t startSample = 0;
    std::int64_t endSample = 0;  // exclusive
    std::int64_t startFrame = 0;
    // Frames at the window's end that are look-ahead only, decoded by a later window.
    std::int64_t rightContextFrames = 0;
    bool operator==(const Plan&) const = default;
  };

  UnifiedConfig config;
  std::int64_t consumedSamples = 0;  // where the last planned window ended
  std::int64_t decodedFrames = 0;    // every frame below is decoded; written by the recognizer
  bool finalFlushEmitted = false;

  // The next window of a stream of `totalSamples` samples, or none when the
  // audio does not reach it yet (or, when `isFinal`, nothing is left to
  // flush). A final call with no new audio still plans one window ending at
  // the stream's end; once the final window is planned no further one is.
  std::optional<Plan> nextWindow(std::int64_t totalSamples, bool isFinal);
};

}  // namespace tessaro
