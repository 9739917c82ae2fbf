#pragma once
// The mel front end of the Nemotron streaming models: one chunk of 16 kHz
// samples becomes the log-mel array [1, nMels, frames] the encoder takes,
// bin-major. Each chunk is framed on its own (centre padding of 256 zeros on
// each side, pre-emphasis starting from 0), so N samples give
// ⌊(N + 112) / 160⌋ + 1 frames: a full chunk one frame more than its chunk
// frames. No per-feature normalisation.
//
// The spectrogram object keeps scratch buffers: one caller at a time.

#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tessaro {

struct NemotronMelExtractor {
  std::shared_ptr<AudioMelSpectrogram> mel;
  std::int64_t nMels = 128;
  std::int64_t hopLength = 160;

  // 16 kHz, FFT 512, hop 160, a symmetric Hann window of 400, `melFeatures`
  // bands over 0–8000 Hz, pre-emphasis 0.97, ln(v + 2^-24).
  static NemotronMelExtractor make(std::int64_t melFeatures);

  // float32 [1, nMels, ⌊(N + 112) / 160⌋ + 1]. Throws the runtime's error
  // when the array cannot be made.
  platform::ml::MultiArray melSpectrogram(std::span<const float> samples) const;
};

}  // namespace tessaro
