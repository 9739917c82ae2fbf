/*
 * Cleans synthesized audio in place. applyTtsPostProcessing always runs a first-order 80 Hz
 * high-pass, then a 6 kHz high-shelf biquad when the amount is negative, then a 10 kHz first-order
 * low-pass when smoothing is on. highShelfCoefficients computes the shelf and runShelf applies it;
 * every filter starts from fresh state on each call.
 */
#include "TessaroAudio/TTS/Shared/AudioPostProcessor.h"

#include <cmath>

namespace tessaro::AudioPostProcessor {
namespace {

// 2π as the single-precision constant the filters are defined with.
constexpr float kTwoPi = 6.283185f;
constexpr float kRumbleCutoffHz = 80.0f;
// 6.283185 × 6000 in single precision: the de-essing shelf at 6 kHz.
constexpr float kDeEssOmegaNumerator = 37699.11f;
constexpr float kSmoothingCutoffHz = 10000.0f;

// A biquad with state z1, z2 starting at zero; the coefficients come already divided by a0.
void runShelf(std::vector<float>& samples, const ShelfCoefficients& c) {
  if (samples.size() < 3) return;
  float z1 = 0.0f;
  float z2 = 0.0f;
  for (float& x : samples) {
    const float input = x;
    const float y = c.b0 * input + z1;
    z1 = z2 + c.b1 * input - c.a1 * y;
    z2 = c.b2 * input - c.a2 * y;
    x = y;
  }
}

}  // namespace

ShelfCoefficients highShelfCoefficients(float omega0, float reductionDb) {
  // A is the square root of the linear gain. The shelf passes DC at unity and scales high
  // frequencies by A², so -6 dB gives A ≈ 0.708 and about 0.5.
  const float A = std::pow(10.0f, reductionDb / 40.0f);
  // The divisor is 1.414, not √2 exactly.
  const float alpha = std::sin(omega0) / 1.414f;
  const float c = std::cos(omega0);
  const float s = 2.0f * std::sqrt(A) * alpha;
  const float b0 = A * ((A + 1) + (A - 1) * c + s);
  const float b1 = -2 * A * ((A - 1) + (A + 1) * c);
  const float b2 = A * ((A + 1) + (A - 1) * c - s);
  const float a0 = (A + 1) - (A - 1) * c + s;
  const float a1 = 2 * ((A - 1) - (A + 1) * c);
  const float a2 = (A + 1) - (A - 1) * c - s;
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

void removeRumble(std::vector<float>& samples, float sampleRate, float cutoffHz) {
  if (samples.size() < 2) return;
  // At 24 kHz, α = RC/(RC+dt) ≈ 0.979. The first sample is left as it is.
  const float rc = 1.0f / (cutoffHz * kTwoPi);
  const float dt = 1.0f / sampleRate;
  const float alpha = rc / (rc + dt);
  float previousInput = samples[0];
  float previousOutput = 0.0f;
  for (size_t i = 1; i < samples.size(); ++i) {
    const float x = samples[i];
    // Constant input decays toward zero, removing DC and rumble.
    const float y = alpha * (previousOutput + x - previousInput);
    samples[i] = y;
    previousInput = x;
    previousOutput = y;
  }
}

void smoothHighFrequencies(std::vector<float>& samples, float sampleRate, float cutoffHz) {
  if (samples.size() < 2) return;
  const float rc = 1.0f / (cutoffHz * kTwoPi);
  const float dt = 1.0f / sampleRate;
  // At 24 kHz, α = dt/(dt+RC) ≈ 0.72; each output mixes the new sample with the previous output.
  const float alpha = dt / (dt + rc);
  float previous = samples[0];
  for (size_t i = 1; i < samples.size(); ++i) {
    const float y = (1 - alpha) * previous + alpha * samples[i];
    samples[i] = y;
    previous = y;
  }
}

void deEss(std::vector<float>& samples, float sampleRate, float cutoffHz, float reductionDb) {
  if (samples.size() < 3) return;
  // ω0 = 2π·cutoff/sampleRate.
  runShelf(samples, highShelfCoefficients(cutoffHz * kTwoPi / sampleRate, reductionDb));
}

void applyTtsPostProcessing(std::vector<float>& samples, float sampleRate, float deEssAmount, bool smoothing) {
  removeRumble(samples, sampleRate, kRumbleCutoffHz);
  // The amount is in decibels; zero or positive skips the shelf. At 48 kHz, ω0 ≈ 0.785.
  if (deEssAmount < 0.0f) {
    runShelf(samples, highShelfCoefficients(kDeEssOmegaNumerator / sampleRate, deEssAmount));
  }
  if (smoothing) smoothHighFrequencies(samples, sampleRate, kSmoothingCutoffHz);
}

}  // namespace tessaro::AudioPostProcessor
