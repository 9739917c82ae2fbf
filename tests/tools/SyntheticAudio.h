/*
 * Builds mono 16 kHz float test signals by appending silence, sine tones and seeded uniform noise
 * to one growing sample buffer, each call returning the object so the pieces chain in order.
 * Durations are rounded to whole samples, and the buffer and its length are handed as-is to C APIs
 * that take a pointer and an int count.
 */
#pragma once
// Mono 16 kHz test signals for the generated speech models: silence, a sine
// tone and seeded white noise, joined in sequence.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace tolvane::test {

inline constexpr int kSampleRate = 16000;

class SyntheticAudio {
public:
  SyntheticAudio& silence(double seconds) {
    samples_.resize(samples_.size() + count(seconds), 0.0f);
    return *this;
  }

  SyntheticAudio& tone(double seconds, double hertz = 440.0, double amplitude = 0.5) {
    const size_t n = count(seconds);
    for (size_t i = 0; i < n; ++i) {
      // The phase counts from the start of this tone, so every tone begins at zero phase whatever
      // came before it.
      const double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(i) / kSampleRate;
      samples_.push_back(static_cast<float>(amplitude * std::sin(phase)));
    }
    return *this;
  }

  SyntheticAudio& noise(double seconds, double amplitude = 0.3, unsigned seed = 7) {
    // A fixed seed gives the same noise on every run, and two noise calls with the same seed
    // append identical samples.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(static_cast<float>(-amplitude), static_cast<float>(amplitude));
    const size_t n = count(seconds);
    for (size_t i = 0; i < n; ++i) {
      samples_.push_back(uniform(random));
    }
    return *this;
  }

  const std::vector<float>& samples() const { return samples_; }
  // An int count, as the whisper.cpp functions take it.
  int size() const { return static_cast<int>(samples_.size()); }

private:
  // Rounds to the nearest sample: 0.05 s gives 800 samples and 1.0 s gives 16000.
  static size_t count(double seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }

  std::vector<float> samples_;
};

}  // namespace tolvane::test
