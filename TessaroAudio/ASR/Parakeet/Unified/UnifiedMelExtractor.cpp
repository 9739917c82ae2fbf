/*
 * Turns one fixed-length sample window into the encoder's normalised log-mel input. make fixes the
 * spectrogram parameters and the frame count for a window length. features computes a frame-major
 * spectrogram and normalises each band over the frames that valid audio covers. It then transposes
 * the result to band-major order and pairs it with the valid-frame count as a one-element int32
 * array.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedMelExtractor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessaro {

namespace ml = platform::ml;

UnifiedMelExtractor UnifiedMelExtractor::make(const UnifiedConfig& config, std::int64_t windowSamples) {
  // The spectrogram rate is fixed at 16000 whatever config.sampleRate says. Its hop of 160 must
  // equal the hopLength passed below.
  auto mel = std::make_shared<AudioMelSpectrogram>(16000, static_cast<int>(config.melFeatures), 512, 160, 400, 0.97f,
                                                   1, 5.9604645e-8f, AudioMelSpectrogram::LogFloorMode::additive,
                                                   false);
  // Centre padding gives one frame per hop plus one: 122880 / 160 + 1 = 769 for a streaming
  // window, and 1497 for the 239360-sample batch window.
  return {std::move(mel), config.melFeatures, 160, windowSamples, windowSamples / 160 + 1};
}

UnifiedMelExtractor::Features UnifiedMelExtractor::features(std::span<const float> window,
                                                            std::int64_t validCount) const {
  auto flat = mel->computeFlatTransposed(window, 0.0f, AudioMelSpectrogram::PaddingMode::center,
                                         static_cast<int>(totalFrames));
  // A partial hop does not count: 100000 valid samples give 625 frames. A negative validCount
  // gives a negative count, which normalisation treats as no valid frames.
  const std::int64_t validFrames = std::min(totalFrames, validCount / hopLength);
  normalizePerFeature(flat.mel, nMels, validFrames);

  ml::MultiArray array({1, nMels, totalFrames}, ml::DataType::float32);
  float* out = array.data<float>();
  // Reads frame-major (t × nMels + b) and writes band-major (b × totalFrames + t), matching the
  // [1, nMels, totalFrames] shape.
  for (std::int64_t t = 0; t < totalFrames; ++t)
    for (std::int64_t b = 0; b < nMels; ++b)
      out[b * totalFrames + t] = flat.mel[static_cast<std::size_t>(t * nMels + b)];
  // Clamped so that a negative count is reported as 0 frames.
  const double frames = static_cast<double>(std::max<std::int64_t>(validFrames, 0));
  return {std::move(array), ml::MultiArray::fromValues({1}, ml::DataType::int32, {frames})};
}

void UnifiedMelExtractor::normalizePerFeature(std::span<float> values, std::int64_t nMels, std::int64_t validFrames) {
  if (validFrames < 1) {
    std::fill(values.begin(), values.end(), 0.0f);
    return;
  }
  const auto bands = static_cast<std::size_t>(nMels);
  // validFrames never exceeds totalFrames, so this prefix stays inside values.
  const std::size_t valid = static_cast<std::size_t>(validFrames) * bands;
  std::vector<float> mean(bands, 0.0f), deviation(bands, 0.0f);
  for (std::size_t at = 0; at < valid; at += bands)
    for (std::size_t b = 0; b < bands; ++b) mean[b] += values[at + b];
  for (float& m : mean) m /= static_cast<float>(validFrames);
  for (std::size_t at = 0; at < valid; at += bands)
    for (std::size_t b = 0; b < bands; ++b) {
      const float difference = values[at + b] - mean[b];
      deviation[b] += difference * difference;
    }
  // For the sample deviation, one frame would mean dividing by zero, so it uses 1 instead.
  const float divisor = validFrames > 1 ? static_cast<float>(validFrames - 1) : 1.0f;
  // The epsilon is added after the square root, so a constant band has a deviation of 1e-5 and
  // normalises to 0 rather than dividing by zero.
  for (float& d : deviation) d = std::sqrt(d / divisor) + 0.00001f;
  for (std::size_t at = 0; at < valid; at += bands)
    for (std::size_t b = 0; b < bands; ++b) values[at + b] = (values[at + b] - mean[b]) / deviation[b];
  std::fill(values.begin() + static_cast<std::ptrdiff_t>(valid), values.end(), 0.0f);
}

}  // namespace tessaro
