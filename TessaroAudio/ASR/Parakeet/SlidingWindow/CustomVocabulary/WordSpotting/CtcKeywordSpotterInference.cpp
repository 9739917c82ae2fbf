// The spotter's model path: audio → mel spectrogram → encoder with CTC head
// → per-frame log-probabilities, in one pass or in overlapping chunks.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcKeywordSpotter.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"
#include "platform/ml/Float16.h"
#include "platform/ml/MLError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Wraps a count as the one-element int32 array the models take; values outside int32 are clamped,
// so 3,000,000,000 becomes 2,147,483,647 instead of wrapping.
ml::MultiArray int32Scalar(std::int64_t value) {
  ml::MultiArray array({1}, ml::DataType::int32);
  *array.data<std::int32_t>() = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return array;
}

// One normalised row: optional temperature, then log-softmax in place.
void logSoftmax(std::vector<float>& row, float temperature) {
  // An empty row has no maximum to take, so it is left as it is.
  if (row.empty()) return;
  if (temperature != 1.0f)
    for (float& value : row) value /= temperature;
  // Subtracting the maximum before exp keeps exp from overflowing: row {2, 0} gives shift 2 +
  // log(1 + e^-2) ≈ 2.127 and result ≈ {-0.127, -2.127}.
  const float maximum = *std::max_element(row.begin(), row.end());
  float sum = 0.0f;
  for (float value : row) sum += std::exp(value - maximum);
  const float shift = maximum + std::log(sum);
  for (float& value : row) value -= shift;
}

void lowerBlank(std::vector<float>& row, std::int64_t blankId, float blankBias) {
  if (blankBias != 0.0f && blankId >= 0 && blankId < static_cast<std::int64_t>(row.size()))
    row[static_cast<std::size_t>(blankId)] -= blankBias;
}

// The logarithm of the mean of two probabilities given as logarithms.
float logMean(float a, float b) {
  const float m = std::max(a, b);
  // With both inputs −∞ the subtraction below would give NaN, so −∞ is returned directly.
  if (m == -std::numeric_limits<float>::infinity()) return m;
  // Computes log((e^a + e^b) / 2) around the larger input: a = 0 and b = −∞ give -log 2 ≈ -0.693.
  return m + std::log(std::exp(a - m) + std::exp(b - m)) - std::log(2.0f);
}

}  // namespace

CtcKeywordSpotter::LogProbs CtcKeywordSpotter::applyLogSoftmax(const LogProbs& rawLogits, std::int64_t blankId,
                                                                float temperature, float blankBias) {
  LogProbs rows = rawLogits;
  for (auto& row : rows) {
    logSoftmax(row, temperature);
    lowerBlank(row, blankId, blankBias);
  }
  return rows;
}

CtcKeywordSpotter::CtcLogProbResult CtcKeywordSpotter::computeLogProbs(std::span<const float> audioSamples) const {
  if (audioSamples.empty()) return {};
  // Exactly 240000 samples still fit one pass; only longer audio is chunked.
  if (static_cast<std::int64_t>(audioSamples.size()) > maxModelSamples) return computeLogProbsChunked(audioSamples);
  return computeWithStagedModels(audioSamples);
}

ml::MultiArray CtcKeywordSpotter::prepareAudioArray(std::span<const float> audioSamples) const {
  // The mel model's own description decides the array's rank and type.
  bool twoDimensional = false;
  ml::DataType type = ml::DataType::float32;
  // Without an "audio" input in the description, or without an array constraint on it, the array
  // stays one-dimensional float32.
  if (const auto* input = models_.melSpectrogram->modelDescription().input("audio");
      input && input->multiArrayConstraint) {
    // Only rank 2 switches to the {1, N} layout, and float16 is the only type chosen besides the
    // float32 default.
    twoDimensional = input->multiArrayConstraint->shape.size() == 2;
    if (input->multiArrayConstraint->dataType == ml::DataType::float16) type = ml::DataType::float16;
  }
  ml::MultiArray array(twoDimensional ? std::vector<std::int64_t>{1, maxModelSamples}
                                      : std::vector<std::int64_t>{maxModelSamples},
                       type);
  const std::size_t count = std::min(audioSamples.size(), static_cast<std::size_t>(maxModelSamples));
  // A fresh array is dense and zero-filled: the samples go to its start.
  if (type == ml::DataType::float16)
    ml::convertFloatToHalf(audioSamples.data(), array.data<std::uint16_t>(), count);
  else
    std::memcpy(array.data<float>(), audioSamples.data(), count * sizeof(float));
  return array;
}

ml::DictionaryFeatureProvider CtcKeywordSpotter::makeEncoderInput(const ml::MultiArray& melFeatures,
                                                                  std::int64_t melLength) const {
  ml::DictionaryFeatureProvider input{{"melspectrogram_features", melFeatures}, {"mel_length", int32Scalar(melLength)}};
  try {
    // Only an MLError from set is swallowed; any other exception leaves the call.
    input.set("input_1", ml::MultiArray::fromValues({1, 1, 1, 1}, ml::DataType::float16, {1.0}));
  } catch (const ml::MLError&) {
    // The constant input is optional: an encoder that does not need it still runs.
  }
  return input;
}

CtcKeywordSpotter::LogProbs CtcKeywordSpotter::makeLogProbs(const ml::MultiArray& output) const {
  const auto& shape = output.shape();
  const auto& strides = output.strides();
  // Frames and symbols are read through the array's own strides, so both layouts fill the rows the
  // same way.
  std::int64_t frames = 0, width = 0, frameStride = 0, symbolStride = 0;
  if (shape.size() == 3) {  // [1, T, V]
    frames = shape[1];
    width = shape[2];
    frameStride = strides[1];
    symbolStride = strides[2];
  } else if (shape.size() == 4) {  // [1, V, 1, T]
    frames = shape[3];
    width = shape[1];
    frameStride = strides[3];
    symbolStride = strides[1];
  } else {
    throw ASRError::processingFailed("Unexpected CTC output rank: " + output.shapeDescription());
  }
  // A zero-sized axis gives an empty matrix, which the spotting calls treat as no result.
  if (frames < 1 || width < 1) return {};
  const ArrayElementReader reader(output);
  LogProbs rows(static_cast<std::size_t>(frames), std::vector<float>(static_cast<std::size_t>(width)));
  for (std::int64_t t = 0; t < frames; ++t) {
    auto& row = rows[static_cast<std::size_t>(t)];
    for (std::int64_t v = 0; v < width; ++v) row[static_cast<std::size_t>(v)] = reader.at(t * frameStride + v * symbolStride);
    // Each row is normalised with the spotter's own temperature and blank bias, the same steps
    // applyLogSoftmax takes.
    logSoftmax(row, temperature_);
    lowerBlank(row, blankId_, blankBias_);
  }
  return rows;
}

CtcKeywordSpotter::CtcLogProbResult CtcKeywordSpotter::computeWithStagedModels(
    std::span<const float> audioSamples) const {
  // used counts the real samples, at most one pass, and goes to the mel model as audio_length.
  const std::int64_t used = std::min(static_cast<std::int64_t>(audioSamples.size()), maxModelSamples);
  const ml::DictionaryFeatureProvider melInput{{"audio", prepareAudioArray(audioSamples)},
                                               {"audio_length", int32Scalar(used)}};
  const ml::DictionaryFeatureProvider melOutput = models_.melSpectrogram->prediction(melInput, {});
  const auto features = melOutput.multiArray("melspectrogram_features");
  if (!features) throw ASRError::processingFailed("Missing melspectrogram_features from CTC MelSpectrogram model");

  std::optional<std::int64_t> melLength;
  if (const auto length = melOutput.multiArray("mel_length"); length && length->count() > 0) {
    // A length that is not a number, or far beyond any window, is refused below.
    const double value = length->value(0);
    // Clamping before the cast keeps a huge value within int64, and NaN or infinity becomes 0,
    // which the check below refuses.
    melLength = std::isfinite(value) ? static_cast<std::int64_t>(std::clamp(value, -1.0, 1e12)) : 0;
  }
  else if (!features->shape().empty())
    melLength = features->shape().back();
  // A rank-4 feature array takes its length from dimension 2, overriding any mel_length output.
  if (features->rank() == 4) melLength = features->shape()[2];
  if (melLength.value_or(0) < 1) throw ASRError::processingFailed("Invalid mel_length for CTC encoder input");

  const ml::DictionaryFeatureProvider encoderOutput =
      models_.encoder->prediction(makeEncoderInput(*features, *melLength), {});
  // The raw head output is preferred; either one is normalised the same way in makeLogProbs.
  auto head = encoderOutput.multiArray("ctc_head_raw_output");
  if (!head) head = encoderOutput.multiArray("ctc_head_output");
  if (!head)
    throw ASRError::processingFailed(
        "Missing CTC head output from encoder model (expected ctc_head_raw_output or ctc_head_output)");

  LogProbs rows = makeLogProbs(*head);
  // The model always sees a full window: drop the frames past the real audio.
  const auto total = static_cast<std::int64_t>(rows.size());
  if (total > 0 && used < maxModelSamples) {
    // Example: with 200 frames per full window, each frame covers 1200 samples, so 16000 real
    // samples keep ceil(13.33) = 14 frames; at least 1 frame is always kept.
    const double samplesPerFrame = static_cast<double>(maxModelSamples) / static_cast<double>(total);
    const auto kept = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(static_cast<double>(used) / samplesPerFrame)), 1, total);
    rows.resize(static_cast<std::size_t>(kept));
  }
  const auto kept = static_cast<std::int64_t>(rows.size());
  // The real samples are spread over the kept frames: 16000 samples over 14 frames is about 0.071
  // s, and a full window of 200 frames gives 0.075 s.
  const double frameDuration =
      kept > 0 ? static_cast<double>(used) / static_cast<double>(kept) / static_cast<double>(sampleRate) : 0.0;
  return {std::move(rows), frameDuration, kept, used};
}

CtcKeywordSpotter::CtcLogProbResult CtcKeywordSpotter::computeLogProbsChunked(
    std::span<const float> audioSamples) const {
  const auto count = static_cast<std::int64_t>(audioSamples.size());
  // Each pass starts 240000 - 32000 = 208000 samples after the previous one, so neighbouring
  // passes share 32000 samples.
  const std::int64_t stride = maxModelSamples - chunkOverlapSamples;
  std::vector<CtcLogProbResult> chunks;
  for (std::int64_t start = 0;; start += stride) {
    // Example with 500000 samples: passes cover [0, 240000), [208000, 448000) and [416000,
    // 500000), and the loop stops on the pass that reaches the end.
    const std::int64_t end = std::min(count, start + maxModelSamples);
    chunks.push_back(computeWithStagedModels(
        audioSamples.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
    if (end == count) break;
  }
  // The first pass's frame duration stands for the whole merge; zero or NaN fails the test below
  // and gives an empty result.
  const double firstFrameDuration = chunks.front().frameDuration;
  if (!(firstFrameDuration > 0)) return {};

  // About 25 frames of 80 ms; bounded so that a tiny frame duration cannot overflow.
  const auto overlapFrames = static_cast<std::int64_t>(std::min(
      static_cast<double>(chunkOverlapSamples) / static_cast<double>(sampleRate) / firstFrameDuration, 1e15));
  // The cast truncates: at 0.075 s a frame, 2 s of overlap gives 26.67, kept as 26 shared frames.
  LogProbs merged;
  for (auto& chunk : chunks) {
    if (chunk.logProbs.empty()) continue;
    // The first non-empty pass shares nothing because merged is still empty, and a short pass
    // shares at most its own rows.
    const std::int64_t shared = std::min({overlapFrames, static_cast<std::int64_t>(merged.size()),
                                          static_cast<std::int64_t>(chunk.logProbs.size())});
    const std::size_t base = merged.size() - static_cast<std::size_t>(shared);
    // The last shared rows already merged are averaged in probability space with the pass's first
    // rows.
    for (std::size_t j = 0; j < static_cast<std::size_t>(shared); ++j) {
      auto& row = merged[base + j];
      const auto& incoming = chunk.logProbs[j];
      // Rows of different widths average only their common prefix, and the rest of the merged row
      // is kept.
      const std::size_t width = std::min(row.size(), incoming.size());
      for (std::size_t v = 0; v < width; ++v) row[v] = logMean(row[v], incoming[v]);
    }
    for (std::size_t j = static_cast<std::size_t>(shared); j < chunk.logProbs.size(); ++j)
      merged.push_back(std::move(chunk.logProbs[j]));
  }
  const auto frames = static_cast<std::int64_t>(merged.size());
  // audioSamplesUsed reports all input samples, not one pass's.
  return {std::move(merged), firstFrameDuration, frames, count};
}

}  // namespace tessaro
