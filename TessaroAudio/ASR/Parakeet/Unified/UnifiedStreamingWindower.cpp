/*
 * Plans the next streaming window from the total samples received so far. Each plan moves
 * consumedSamples ahead by one chunk, and the first plan also by the look-ahead. Until that much
 * audio has arrived, nextWindow returns nullopt unless the stream is final. A final call returns
 * one last window reaching the end and sets finalFlushEmitted, after which every call returns
 * nullopt.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedStreamingWindower.h"

#include <algorithm>

namespace tessaro {

std::optional<UnifiedStreamingWindower::Plan> UnifiedStreamingWindower::nextWindow(std::int64_t totalSamples,
                                                                                  bool isFinal) {
  if (finalFlushEmitted) return std::nullopt;
  const std::int64_t window = config.windowSamples();
  const std::int64_t frame = config.frameSamples;
  std::int64_t target = consumedSamples + config.chunkSamples();
  // At the defaults, the first target is 16640 + 16640 = 33280, so the first window already holds
  // its look-ahead.
  if (consumedSamples == 0) target += config.rightSamples();

  std::int64_t end = 0;
  if (totalSamples >= target) {
    end = target;
  } else if (!isFinal) {
    return std::nullopt;
  } else if (consumedSamples < totalSamples || (consumedSamples == totalSamples && totalSamples > 0)) {
    end = totalSamples;
  } else {
    return std::nullopt;
  }

  const bool last = isFinal && end >= totalSamples;
  if (last) finalFlushEmitted = true;
  std::int64_t start = std::max<std::int64_t>(0, end - window);
  // The start is rounded up to a frame boundary. Early windows clamp to 0, for example end 33280
  // gives start 0.
  if (start % frame != 0) start += frame - start % frame;
  consumedSamples = end;
  // The last window reports no right frames because no look-ahead audio follows it.
  return Plan{start, end, start / frame, last ? 0 : config.rightFrames};
}

}  // namespace tessaro
