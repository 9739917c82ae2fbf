/*
 * Synthesizes one text as a batch of one. infer encodes the text, predicts its duration, embeds
 * it, draws noise of that length, refines the noise step by step with the store's vector
 * estimator, and renders audio with the vocoder. The helpers wrap tensor building and predictions
 * so each failure carries a stage name. The latent is padded to the estimator's length and cropped
 * back before the vocoder.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Synthesizer.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3MultiArray.h"
#include "platform/ml/FeatureProvider.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {
namespace {

namespace ml = platform::ml;
using Stage = const char*;

// Stage names appear in the thrown errors.
constexpr Stage kDurationPredictor = "duration_predictor";
constexpr Stage kTextEncoder = "text_encoder";
constexpr Stage kVectorEstimator = "vector_estimator";
constexpr Stage kVocoder = "vocoder";
constexpr float kShortestDuration = 0.05f;
constexpr float kSlowestSpeed = 0.05f;

// Shape errors are rethrown under stage "tensor", with the value count and the inner message in
// parentheses.
ml::MultiArray floatTensor(const std::vector<float>& values, const std::vector<int64_t>& shape) {
  try {
    return Supertonic3MultiArray::makeFloat32(values, shape);
  } catch (const std::exception& failure) {
    throw Supertonic3Error::invalidTensorShape("tensor", ml::MultiArray::describeShape(shape),
                                               "len=" + std::to_string(values.size()) + " (" + failure.what() + ")");
  }
}

ml::MultiArray intTensor(const std::vector<int32_t>& values, const std::vector<int64_t>& shape) {
  try {
    return Supertonic3MultiArray::makeInt32(values, shape);
  } catch (const std::exception& failure) {
    throw Supertonic3Error::invalidTensorShape("tensor", ml::MultiArray::describeShape(shape),
                                               "len=" + std::to_string(values.size()) + " (" + failure.what() + ")");
  }
}

// [1] followed by the style's dims without their first element.
std::vector<int64_t> styleShape(const std::vector<int64_t>& dims) {
  // The batch extent is forced to 1: dims {3, 50, 256} give {1, 50, 256}, and empty dims give {1}.
  // The values must still fill the resulting product.
  std::vector<int64_t> shape{1};
  if (!dims.empty()) shape.insert(shape.end(), dims.begin() + 1, dims.end());
  return shape;
}

ml::MultiArray predictOutput(Stage stage, const ml::Model& model, const ml::DictionaryFeatureProvider& inputs,
                             const char* output) {
  ml::DictionaryFeatureProvider outputs;
  try {
    outputs = model.prediction(inputs);
  } catch (const std::exception& failure) {
    throw Supertonic3Error::inferenceFailed(stage, failure.what());
  }
  // A successful prediction without the named output still throws, naming that output.
  auto array = outputs.multiArray(output);
  if (!array) throw Supertonic3Error::inferenceFailed(stage, "missing '" + std::string(output) + "' output");
  return *array;
}

// The estimator's answer in the latent's shape; reused without a copy when
// it already is a float32 array of that shape.
ml::MultiArray reshape(const ml::MultiArray& array, const std::vector<int64_t>& shape) {
  // The element count must match. Same shape and float32 returns the array itself; otherwise the
  // values are copied into a new float32 array.
  int64_t count = 1;
  for (int64_t extent : shape) count *= extent;
  if (count != array.count()) {
    throw Supertonic3Error::invalidTensorShape(kVectorEstimator, ml::MultiArray::describeShape(shape),
                                               "count=" + std::to_string(array.count()));
  }
  if (array.shape() == shape && array.dataType() == ml::DataType::float32) return array;
  return Supertonic3MultiArray::makeFloat32(Supertonic3MultiArray::extractFloats(array), shape);
}

// The speed factor applied: slower than 0.05 counts as 0.05, and no duration
// is shorter than 0.05 s (a duration that is not a number becomes 0.05 s).
float adjusted(float duration, float speed) {
  // For example, 2 s at speed 0.5 gives 4 s. Speed 0 or NaN uses 0.05, so 2 s gives 40 s. 0.01 s
  // at speed 1 gives 0.05 s. A NaN quotient fails the comparison and becomes 0.05 s.
  const float factor = speed > kSlowestSpeed ? speed : kSlowestSpeed;
  const float seconds = duration / factor;
  return seconds > kShortestDuration ? seconds : kShortestDuration;
}

// Refuses a duration whose latent cannot be laid out: infinite, or so long
// that its sample count or latent size leaves the 64-bit range.
void checkLayout(float duration, const Supertonic3Config& config) {
  // For example, at a rate of 100 with 10 samples per frame, 2.05 s gives 205 samples and
  // ceil(20.5) = 21 frames.
  const double samples = static_cast<double>(duration) * static_cast<double>(config.ae.sampleRate);
  const double frames = std::ceil(samples / static_cast<double>(config.samplesPerLatentFrame()));
  const double values = frames * static_cast<double>(config.latentChannels());
  // The negated comparison also rejects a NaN product.
  if (!std::isfinite(duration) || !(values < 0x1p62)) {
    throw Supertonic3Error::inferenceFailed(kDurationPredictor, "predicted duration " + std::to_string(duration) +
                                                                    " s is too long to synthesize");
  }
}

}  // namespace

Supertonic3Synthesizer::Supertonic3Synthesizer(std::shared_ptr<Supertonic3ModelStore> store,
                                               Supertonic3UnicodeProcessor processor,
                                               Supertonic3LatentSampler::UniformSource source)
    : store_(std::move(store)), processor_(std::move(processor)), source_(std::move(source)) {}

Supertonic3Synthesis Supertonic3Synthesizer::infer(const std::string& text, const std::string& language,
                                                   const Supertonic3VoiceStyle& style, int64_t totalSteps,
                                                   float speed) const {
  // Zero steps is allowed: the loop below does not run, and the vocoder renders the drawn noise
  // itself.
  if (totalSteps < 0) {
    throw Supertonic3Error::inferenceFailed(kVectorEstimator,
                                            "total steps must be 0 or more, got " + std::to_string(totalSteps));
  }
  Supertonic3UnicodeProcessor::checkLanguage(language);
  const std::string prepared = Supertonic3UnicodeProcessor::preprocess(text, language);
  const int64_t scalars = Supertonic3UnicodeProcessor::scalarCount(prepared);
  // The limit counts scalars of the text after preprocessing.
  if (scalars > Supertonic3Constants::textTFixed) {
    throw Supertonic3Error::textTooLong(scalars, Supertonic3Constants::textTFixed);
  }
  // Only the first row and the first mask are used, since a single text is encoded.
  const auto encoded = processor_.encodePrepared({prepared});

  const auto& row = encoded.ids.front();
  std::vector<int32_t> ids;
  ids.reserve(row.size());
  // Ids outside the int32 range are clamped to its ends rather than wrapped.
  for (int64_t id : row) {
    ids.push_back(static_cast<int32_t>(std::clamp<int64_t>(id, std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max())));
  }
  const auto n = static_cast<int64_t>(ids.size());
  const ml::MultiArray textIds = intTensor(ids, {1, n});
  const ml::MultiArray textMask = floatTensor(encoded.mask.front().front(), {1, 1, n});
  const ml::MultiArray styleTtl = floatTensor(style.ttlValues, styleShape(style.ttlDims));
  const ml::MultiArray styleDp = floatTensor(style.dpValues, styleShape(style.dpDims));

  const auto durationArray = predictOutput(kDurationPredictor, *store_->durationPredictor(),
                                           {{"text_ids", textIds}, {"text_mask", textMask}, {"style_dp", styleDp}},
                                           "duration");
  // One duration per batch item. Each is adjusted for speed before it is used for layout or
  // trimming.
  std::vector<float> durations = Supertonic3MultiArray::extractFloats(durationArray);
  for (float& duration : durations) duration = adjusted(duration, speed);

  const auto textEmbedding = predictOutput(kTextEncoder, *store_->textEncoder(),
                                           {{"text_ids", textIds}, {"text_mask", textMask}, {"style_ttl", styleTtl}},
                                           "text_emb");

  // One copy of the configuration serves the whole call, so a concurrent configuration read cannot
  // mix values within it.
  const Supertonic3Config config = store_->config();
  // Checked before sampling, which would otherwise size its buffers from the duration.
  for (float duration : durations) checkLayout(duration, config);
  auto latent = Supertonic3LatentSampler::sampleNoisyLatent(durations, config.ae.sampleRate, config.ae.baseChunkSize,
                                                            config.ttl.chunkCompressFactor, config.ttl.latentDim,
                                                            source_);
  const int64_t channels = latent.dims.channels;
  const int64_t length = latent.dims.length;
  const auto estimator = store_->vectorEstimator(length);
  const int64_t padded = estimator.paddedLength;

  std::vector<float> noise = std::move(latent.noisyLatent);
  std::vector<float> latentMask = std::move(latent.latentMask);
  // Each channel's row moves from offset c*length to c*padded, and the tail stays zero. With 2
  // channels, length 3 and padded 128, values 3..5 land at 128..130. The mask gains zeros, so
  // padded frames are masked.
  if (padded != length) {
    std::vector<float> wide(static_cast<std::size_t>(channels * padded), 0.0f);
    const int64_t kept = std::min(length, padded);
    for (int64_t c = 0; c < channels; ++c) {
      std::copy_n(noise.begin() + c * length, kept, wide.begin() + c * padded);
    }
    noise = std::move(wide);
    if (static_cast<int64_t>(latentMask.size()) < padded) latentMask.resize(static_cast<std::size_t>(padded), 0.0f);
  }
  ml::MultiArray current = floatTensor(noise, {1, channels, padded});
  const ml::MultiArray maskTensor = floatTensor(latentMask, {1, 1, padded});
  // Built once and reused; current_step is built fresh for each step.
  const ml::MultiArray totalStep = floatTensor({static_cast<float>(totalSteps)}, {1});
  for (int64_t step = 0; step < totalSteps; ++step) {
    const auto denoised = predictOutput(kVectorEstimator, *estimator.model,
                                        {{"noisy_latent", current},
                                         {"text_emb", textEmbedding},
                                         {"style_ttl", styleTtl},
                                         {"latent_mask", maskTensor},
                                         {"text_mask", textMask},
                                         {"current_step", floatTensor({static_cast<float>(step)}, {1})},
                                         {"total_step", totalStep}},
                                        "denoised_latent");
    // Each step's output is the next step's input.
    current = reshape(denoised, {1, channels, padded});
  }

  if (padded != length) {
    // Reverses the padding: the first `length` frames of each channel's row are kept.
    const std::vector<float> wide = Supertonic3MultiArray::extractFloats(current);
    std::vector<float> narrow(static_cast<std::size_t>(channels * length), 0.0f);
    const int64_t kept = std::min(length, padded);
    for (int64_t c = 0; c < channels; ++c) {
      std::copy_n(wide.begin() + c * padded, kept, narrow.begin() + c * length);
    }
    current = floatTensor(narrow, {1, channels, length});
  }

  const auto wav = predictOutput(kVocoder, *store_->vocoder(), {{"latent", current}}, "wav");
  std::vector<float> samples = Supertonic3MultiArray::extractFloats(wav);

  Supertonic3Synthesis result;
  // The first item's duration; with no durations, the duration is 0.
  result.duration = durations.empty() ? 0.0f : durations.front();
  // For example, 1.5 s at 24000 Hz targets 36000 samples. Longer audio is cut to that; shorter
  // audio is kept whole.
  const auto target = static_cast<int64_t>(result.duration * static_cast<float>(config.ae.sampleRate));
  const int64_t keep = std::min(static_cast<int64_t>(samples.size()), target);
  // A target below one sample leaves the audio uncut.
  if (keep >= 1) samples.resize(static_cast<std::size_t>(keep));
  result.samples = std::move(samples);
  return result;
}

}  // namespace tessaro
