/*
 * Works out the offline recognizer's window, overlap and stride from the configuration and lists
 * where each window starts in a recording. windowSamples validates the configuration first. The
 * other three methods all go through it, so each of them throws on a bad configuration instead of
 * wrapping.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedBatchLayout.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"

#include <algorithm>

namespace tessaro {

std::int64_t UnifiedBatchLayout::windowSamples() const {
  config.validate();
  std::int64_t fifteenSeconds = 0;
  if (__builtin_mul_overflow(config.sampleRate, std::int64_t{15}, &fifteenSeconds))
    throw ASRError::processingFailed("Invalid Unified configuration: the batch window overflows");
  // At 16 kHz with frames of 1280 samples: 240000 / 1280 = 187 whole frames, which gives 239360. A
  // frame longer than 15 s gives 0.
  return config.frameSamples * (fifteenSeconds / config.frameSamples);
}

std::int64_t UnifiedBatchLayout::overlapSamples() const {
  const std::int64_t window = windowSamples();
  // 2 × sampleRate fits: 15 × sampleRate did.
  return config.frameSamples * (std::min(window / 2, 2 * config.sampleRate) / config.frameSamples);
}

std::int64_t UnifiedBatchLayout::strideSamples() const { return windowSamples() - overlapSamples(); }

std::vector<std::int64_t> UnifiedBatchLayout::chunkStarts(std::int64_t totalSamples) const {
  if (totalSamples < 1) return {};
  const std::int64_t overlap = overlapSamples();
  const std::int64_t stride = strideSamples();
  if (stride < 1)
    throw ASRError::processingFailed("Invalid Unified configuration: 15 s hold no whole encoder frame of " +
                                     std::to_string(config.frameSamples) + " samples");
  std::vector<std::int64_t> starts{0};
  for (std::int64_t start = stride; start < totalSamples; start += stride) {
    // With 250000 samples at the defaults, 207360 < 218000, so that start is kept and the result
    // is {0, 207360}. A start whose window would hold no more than the overlap adds nothing new
    // and is skipped.
    if (start < totalSamples - overlap) starts.push_back(start);
    if (start > totalSamples - stride) break;  // the next start would not fit in 64 bits or lies past the end
  }
  return starts;
}

}  // namespace tessaro
