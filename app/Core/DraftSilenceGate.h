#pragma once
// Tells the live-draft loop when the audio that arrived since the last shown
// draft is silent, so no draft is run for it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace tolvane::DraftSilenceGate {

inline constexpr std::size_t minTailSamples = 4800;      // 0.3 s at 16 kHz
inline constexpr float silenceThreshold = 25.0f / 2048;  // 0.012207031, the level of 400 in 16-bit units

// `since` is the sample count at the last shown draft. A tail shorter than
// minTailSamples is never skipped.
inline bool shouldSkip(std::span<const float> all, std::size_t since) {
  const std::size_t start = std::min(since, all.size());
  if (all.size() - start < minTailSamples) return false;
  float peak = 0;
  for (float sample : all.subspan(start)) peak = std::max(peak, std::fabs(sample));
  return peak <= silenceThreshold;
}

}  // namespace tolvane::DraftSilenceGate
