#pragma once
// Post-filters for synthesized mono audio, in single precision and in place:
// rumble removal (first-order high-pass), a de-essing high shelf (biquad) and
// high-frequency smoothing (first-order low-pass). Nothing is clipped,
// normalized or resampled; each call starts its filter state afresh.

#include <vector>

namespace tessaro::AudioPostProcessor {

// Rumble removal at 80 Hz; the 6 kHz shelf at deEssAmount dB only when it is
// below 0 (0, positive and NaN skip it); smoothing at 10 kHz when asked.
void applyTtsPostProcessing(std::vector<float>& samples, float sampleRate, float deEssAmount, bool smoothing);

// First-order high-pass; fewer than 2 samples are left alone, the first sample keeps its value.
void removeRumble(std::vector<float>& samples, float sampleRate, float cutoffHz);

// First-order low-pass; fewer than 2 samples are left alone, the first sample keeps its value.
void smoothHighFrequencies(std::vector<float>& samples, float sampleRate, float cutoffHz);

// Second-order high shelf whose gain above cutoffHz is reductionDb (negative
// cuts, positive boosts); fewer than 3 samples are left alone.
void deEss(std::vector<float>& samples, float sampleRate, float cutoffHz, float reductionDb);

// The normalized shelf coefficients deEss uses, for inspection.
struct ShelfCoefficients {
  float b0, b1, b2, a1, a2;
};
ShelfCoefficients highShelfCoefficients(float omega0, float reductionDb);

}  // namespace tessaro::AudioPostProcessor
