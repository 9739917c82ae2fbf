/*
 * Builds the Nemotron mel front end and transposes the spectrogram's frame-major output into the
 * bin-major float32 array the encoder reads.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMelExtractor.h"

namespace tessaro {

namespace ml = platform::ml;

NemotronMelExtractor NemotronMelExtractor::make(std::int64_t melFeatures) {
  auto mel = std::make_shared<AudioMelSpectrogram>(16000, static_cast<int>(melFeatures), 512, 160, 400, 0.97f, 1,
                                                   5.9604645e-8f, AudioMelSpectrogram::LogFloorMode::additive, false);
  // hopLength is 160, the same as the hop given to AudioMelSpectrogram above.
  return {std::move(mel), melFeatures, 160};
}

ml::MultiArray NemotronMelExtractor::melSpectrogram(std::span<const float> samples) const {
  const auto flat = mel->computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  const std::int64_t frames = flat.numFrames;
  ml::MultiArray array({1, nMels, frames}, ml::DataType::float32);
  float* out = array.data<float>();
  const float* in = flat.mel.data();
  // Element (t, m) at t·nMels + m moves to m·frames + t; with 128 bins, frame 2 bin 5 moves from
  // 261 to 5·frames + 2.
  for (std::int64_t t = 0; t < frames; ++t)
    for (std::int64_t m = 0; m < nMels; ++m) out[m * frames + t] = in[t * nMels + m];
  return array;
}

}  // namespace tessaro
