#pragma once
// The Unified model's front end: one window of 16 kHz samples, of which the
// first validCount are audio and the rest zeros, becomes the encoder's
// log-mel input [1, nMels, totalFrames], each band normalised to zero mean
// and unit deviation over the valid frames and zero beyond them.
//
// The spectrogram object keeps scratch buffers: one caller at a time.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tessaro {

struct UnifiedMelExtractor {
  std::shared_ptr<AudioMelSpectrogram> mel;
  std::int64_t nMels = 128;
  std::int64_t hopLength = 160;
  std::int64_t windowSamples = 0;
  std::int64_t totalFrames = 0;

  struct Features {
    platform::ml::MultiArray mel;     // float32 [1, nMels, totalFrames]
    platform::ml::MultiArray length;  // int32 [1]: the valid frames
  };

  // 16 kHz, FFT 512, hop 160, a symmetric Hann window of 400, melFeatures
  // bands over 0–8000 Hz, pre-emphasis 0.97, ln(v + 2^-24); totalFrames =
  // windowSamples / 160 + 1.
  static UnifiedMelExtractor make(const UnifiedConfig& config, std::int64_t windowSamples);

  // Features of `window` (normally windowSamples long) whose first
  // `validCount` samples are audio: min(totalFrames, validCount / hop) valid
  // frames. Throws the runtime's error when an array cannot be made.
  Features features(std::span<const float> window, std::int64_t validCount) const;

  // In place over frame-major `values` (frames × nMels): per band, the mean
  // and the deviation (divisor validFrames − 1, or 1 for one frame, plus
  // 1e-5 after the square root) of frames 0…validFrames−1, summed in 32-bit
  // floats in frame order; those frames become (value − mean) / deviation,
  // later ones 0. Fewer than one valid frame zeroes everything.
  static void normalizePerFeature(std::span<float> values, std::int64_t nMels, std::int64_t validFrames);
};

}  // namespace tessaro
