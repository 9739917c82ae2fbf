/*
 * Produces 48 kHz speech in the prompt's voice from prompt and text token ids. The prompt audio is
 * cut, raised to the loudness floor when quiet, and turned into mel frames. The frame count is
 * checked against the models' fixed shapes, and a vocoder bucket is chosen. The text encoder runs
 * once, and its token rows are spread over the frames as the text condition beside the scaled
 * prompt mel. The flow-matching decoder then runs a fixed number of steps from seeded noise. The
 * generated frames go to the vocoder, and its audio is trimmed, clamped and scaled back to the
 * prompt's level. Every tensor is built per call, and the models come from the shared store.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsSynthesizer.h"

#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsConstants.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsMelExtractor.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsSolver.h"
#include "platform/ml/FeatureProvider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tessaro {
namespace {

namespace ml = platform::ml;
namespace constants = LuxTtsConstants;

constexpr int64_t kDim = constants::featDim;
// Back from the models' feature scale to log-mel values (1 / featScale).
constexpr float kFeatureUnscale = 10.0f;
constexpr int64_t kMaxPromptSamples = static_cast<int64_t>(constants::maxPromptSeconds * constants::melSampleRate);

std::string listText(const std::vector<int64_t>& values) { return ml::MultiArray::describeShape(values); }

ml::MultiArray makeArray(std::vector<int64_t> shape, ml::DataType dataType) {
  try {
    return ml::MultiArray(std::move(shape), dataType);
  } catch (const std::exception& failure) {
    // Allocation failures are reported as inference failures with an "allocation" stage label.
    throw LuxTtsError::inferenceFailed("allocation", failure.what());
  }
}

ml::DictionaryFeatureProvider predict(const std::string& stage, const ml::Model& model,
                                      const ml::DictionaryFeatureProvider& inputs) {
  try {
    return model.prediction(inputs);
  } catch (const std::exception& failure) {
    // Any exception from the model is rethrown as LuxTtsError tagged with the stage, such as
    // "FmDecoder step 2".
    throw LuxTtsError::inferenceFailed(stage, failure.what());
  }
}

ml::MultiArray output(const ml::DictionaryFeatureProvider& outputs, const char* name, const std::string& stage,
                      const std::string& missing) {
  auto array = outputs.multiArray(name);
  // A missing output name becomes an inference failure carrying the caller's text.
  if (!array) throw LuxTtsError::inferenceFailed(stage, missing);
  return *array;
}

// A SplitMix64 step: it advances the state by a fixed increment and mixes it, so one seed always
// yields one sequence.
uint64_t splitMix(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double uniform(uint64_t& state) {
  // The top 53 bits scaled by 2^-53 give a uniform double in [0, 1). Zero is replaced by the
  // smallest normal double so that log(u1) below stays finite.
  const double value = static_cast<double>(splitMix(state) >> 11) * 0x1p-53;
  return value == 0.0 ? std::numeric_limits<double>::min() : value;
}

}  // namespace

LuxTtsSynthesizer::LuxTtsSynthesizer(std::shared_ptr<LuxTtsModelStore> store, AppLogger logger)
    : store_(std::move(store)), logger_(std::move(logger)) {}

std::vector<float> LuxTtsSynthesizer::seededNoise(uint64_t seed, std::size_t count) {
  // Seed 0 maps to a fixed non-zero starting state.
  uint64_t state = seed == 0 ? 0xDEADBEEFCAFEBABEULL : seed;
  std::vector<float> values(count);
  for (float& value : values) {
    const double u1 = uniform(state);
    const double u2 = uniform(state);
    // Box–Muller transform: two uniforms give one standard-normal value. Only the cosine branch is
    // used, so each value consumes two uniforms.
    value = static_cast<float>(std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2));
  }
  return values;
}

void LuxTtsSynthesizer::copyRows(const ml::MultiArray& array, float* buffer, int64_t rowCount, int64_t rowLength,
                                 const std::string& stage) {
  const auto& shape = array.shape();
  const auto& strides = array.strides();
  const std::size_t rank = shape.size();
  // Rows are read at index 0 of every leading dimension, which must exist.
  const bool leadingPresent = rank < 2 || std::all_of(shape.begin(), shape.end() - 2, [](int64_t extent) { return extent >= 1; });
  // The check requires float32 with a contiguous last dimension and at least rowCount × rowLength
  // values. Padded rows are allowed, because rows are stepped by the array's own stride.
  const bool fits = array.dataType() == ml::DataType::float32 && rank >= 2 && strides[rank - 1] == 1 &&
                    shape[rank - 1] >= rowLength && shape[rank - 2] >= rowCount && leadingPresent;
  if (!fits) {
    throw LuxTtsError::inferenceFailed(
        stage, "unexpected output layout: shape " + listText(shape) + " strides " + listText(strides) + " dtype " +
                   std::to_string(ml::rawValue(array.dataType())) + " for " + std::to_string(rowCount) + "\u00D7" +
                   std::to_string(rowLength) + " read");
  }
  const float* source = array.data<float>();
  const int64_t rowStride = strides[rank - 2];
  for (int64_t r = 0; r < rowCount; ++r) std::copy_n(source + r * rowStride, rowLength, buffer + r * rowLength);
}

LuxTtsSynthesisResult LuxTtsSynthesizer::synthesize(const std::vector<int64_t>& promptTokenIds,
                                                    const std::vector<int64_t>& textTokenIds,
                                                    std::span<const float> promptAudio24k, float speed,
                                                    uint64_t seed) const {
  if (promptTokenIds.empty()) throw LuxTtsError::tokenizerFailed("prompt produced no tokens");
  if (textTokenIds.empty()) throw LuxTtsError::tokenizerFailed("text produced no tokens");
  if (promptAudio24k.empty()) throw LuxTtsError::invalidPromptAudio("no samples");
  // Written as a negation so that NaN is rejected too.
  if (!(speed > 0.0f)) throw LuxTtsError::invalidPromptAudio("speed must be > 0 (got " + floatText(speed) + ")");

  // The prompt, cut to five seconds and brought up to the loudness floor.
  std::vector<float> prompt(promptAudio24k.begin(),
                            promptAudio24k.begin() + std::min<int64_t>(kMaxPromptSamples, promptAudio24k.size()));
  double squares = 0.0;
  for (float sample : prompt) squares += static_cast<double>(sample) * sample;
  const auto meanSquare = static_cast<float>(squares / static_cast<double>(prompt.size()));
  // Rejects an all-zero prompt, and NaN samples as well.
  if (!(meanSquare > 0.0f)) throw LuxTtsError::invalidPromptAudio("prompt audio is silent");
  const float promptRms = std::sqrt(meanSquare);
  // Only quiet prompts are boosted; the same ratio is undone on the output audio.
  const bool quiet = promptRms < constants::targetRms;
  if (quiet) {
    const float gain = constants::targetRms / promptRms;
    for (float& sample : prompt) sample *= gain;
  }

  // A fresh extractor per call owns its own transform plan, so concurrent synthesize() calls never
  // share one.
  const auto mel = LuxTtsMelExtractor().extract(prompt);
  const auto promptFrames = static_cast<int64_t>(mel.size());
  if (promptFrames == 0) throw LuxTtsError::invalidPromptAudio("prompt too short for one mel frame");

  // Sizes against the fixed shapes. The frame estimate stays a double until
  // it has passed the frame limit, so that no speed can overflow an integer.
  const auto tokenCount = static_cast<int64_t>(promptTokenIds.size() + textTokenIds.size());
  // One slot is kept for the pad embedding, so tokenCount may be at most maxTokens − 1.
  if (tokenCount > constants::maxTokens - 1) {
    throw LuxTtsError::inputTooLong("prompt + text tokens " + std::to_string(tokenCount) + " + pad slot > " +
                                    std::to_string(constants::maxTokens));
  }
  const double generatedEstimate =
      LuxTtsSolver::generatedFrames(promptFrames, static_cast<int64_t>(promptTokenIds.size()),
                                    static_cast<int64_t>(textTokenIds.size()), static_cast<double>(speed));
  const double featuresEstimate = static_cast<double>(promptFrames) + generatedEstimate;
  // The negated comparison also rejects NaN and infinity from huge quotients.
  if (!(featuresEstimate <= constants::maxFrames)) {
    throw LuxTtsError::inputTooLong("features length " + fixedText(featuresEstimate, 0) + " > " +
                                    std::to_string(constants::maxFrames) + " frames " +
                                    "(shorter text or shorter prompt required)");
  }
  // The estimate is already a whole number from the ceiling, so the conversion loses nothing.
  const auto generated = static_cast<int64_t>(generatedEstimate);
  const int64_t features = promptFrames + generated;
  // The vocoder output keeps generated − 1 frames of audio, so two frames give one frame's worth.
  if (generated < 2) {
    throw LuxTtsError::tokenizerFailed("estimated only " + std::to_string(generated) +
                                       " generated frames \u2014 text too short");
  }
  int64_t bucket = 0;
  // Takes the first bucket in list order that fits. With buckets 282 and 555 in that order, 300
  // generated frames pick 555.
  for (int candidate : constants::vocoderBuckets) {
    if (candidate >= generated) {
      bucket = candidate;
      break;
    }
  }
  if (bucket == 0) {
    throw LuxTtsError::inputTooLong("generated frames " + std::to_string(generated) +
                                    " exceed the largest vocoder bucket " + "(" +
                                    std::to_string(constants::vocoderBuckets.back()) + ")");
  }
  std::vector<int64_t> tokens(promptTokenIds);
  tokens.insert(tokens.end(), textTokenIds.begin(), textTokenIds.end());
  for (int64_t id : tokens) {
    // This check runs before the narrowing to int32 when the tensor is filled.
    if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
      throw LuxTtsError::tokenizerFailed("token id " + std::to_string(id) + " does not fit a 32-bit token tensor");
    }
  }

  // Text encoder: one embedding row per token, then the pad slot.
  const auto tokenTensor = makeArray({1, constants::maxTokens}, ml::DataType::int32);
  const auto tokenMask = makeArray({1, constants::maxTokens}, ml::DataType::float32);
  {
    int32_t* ids = tokenTensor.data<int32_t>();
    float* mask = tokenMask.data<float>();
    for (int64_t i = 0; i < constants::maxTokens; ++i) {
      if (i < tokenCount) ids[i] = static_cast<int32_t>(tokens[static_cast<std::size_t>(i)]);
      // Mask 0 marks a real token and 1 marks padding.
      mask[i] = i < tokenCount ? 0.0f : 1.0f;
    }
  }
  const auto encoded = predict("TextEncoder", *store_->textEncoder(),
                               {{"tokens", tokenTensor}, {"padding_mask", tokenMask}});
  // tokenCount + 1 rows: the extra row is the pad slot's embedding, which the leftover frames from
  // tokensIndex use.
  std::vector<float> embeddings(static_cast<std::size_t>((tokenCount + 1) * kDim));
  copyRows(output(encoded, "token_embeds", "TextEncoder", "no token_embeds"), embeddings.data(), tokenCount + 1, kDim,
           "TextEncoder");

  // Conditions, written once into the front of full-size zeroed tensors.
  const std::vector<int64_t> frameShape{1, constants::maxFrames, kDim};
  const auto textCondition = makeArray(frameShape, ml::DataType::float32);
  const auto speechCondition = makeArray(frameShape, ml::DataType::float32);
  const auto frameMask = makeArray({1, constants::maxFrames}, ml::DataType::float32);
  // Throws degenerateDuration when the features are fewer than the tokens.
  const auto index = LuxTtsSolver::tokensIndex(static_cast<int>(tokenCount), static_cast<int>(features));
  {
    float* text = textCondition.data<float>();
    for (int64_t p = 0; p < features; ++p) {
      std::copy_n(embeddings.data() + index[static_cast<std::size_t>(p)] * kDim, kDim, text + p * kDim);
    }
    float* speech = speechCondition.data<float>();
    for (int64_t p = 0; p < promptFrames; ++p) {
      const auto& frame = mel[static_cast<std::size_t>(p)];
      // Only the prompt frames carry speech. Each reads the first kDim bands of its mel frame, so
      // featDim must not exceed the band count.
      for (int64_t c = 0; c < kDim; ++c) speech[p * kDim + c] = constants::featScale * frame[static_cast<std::size_t>(c)];
    }
    float* mask = frameMask.data<float>();
    // Frames from features up to maxFrames are masked out.
    for (int64_t p = features; p < constants::maxFrames; ++p) mask[p] = 1.0f;
  }

  // Four decoder steps from seeded noise; "x" and "t" are rewritten per step.
  const auto valueCount = static_cast<std::size_t>(features * kDim);
  // The noise covers the prompt frames too, since the decoder regenerates the whole features span.
  std::vector<float> state = seededNoise(seed, valueCount);
  std::vector<float> velocity(valueCount);
  const auto stateTensor = makeArray(frameShape, ml::DataType::float32);
  const auto timeTensor = makeArray({1}, ml::DataType::float32);
  const auto guidance = makeArray({1}, ml::DataType::float32);
  guidance.data<float>()[0] = constants::guidanceScale;
  const auto schedule = LuxTtsSolver::timeSteps(constants::numSteps, constants::tShift);
  const auto decoder = store_->fmDecoder();
  const ml::DictionaryFeatureProvider decoderInputs{{"x", stateTensor},
                                                    {"t", timeTensor},
                                                    {"text_condition", textCondition},
                                                    {"speech_condition", speechCondition},
                                                    {"guidance_scale", guidance},
                                                    {"padding_mask", frameMask}};
  for (int k = 0; k < constants::numSteps; ++k) {
    const auto tCur = static_cast<float>(schedule[static_cast<std::size_t>(k)]);
    const auto tNext = static_cast<float>(schedule[static_cast<std::size_t>(k) + 1]);
    timeTensor.data<float>()[0] = tCur;
    // Only the first features·kDim values are rewritten each step.
    std::copy(state.begin(), state.end(), stateTensor.data<float>());
    const std::string stage = "FmDecoder step " + std::to_string(k);
    const auto answer = predict(stage, *decoder, decoderInputs);
    copyRows(output(answer, "v", stage, "no v output"), velocity.data(), features, kDim, stage);
    const bool last = k == constants::numSteps - 1;
    for (std::size_t i = 0; i < valueCount; ++i) {
      // The same update as LuxTtsSolver::anchorEulerUpdate, done in single precision.
      const float end = state[i] + (1.0f - tCur) * velocity[i];
      state[i] = last ? end : (1.0f - tNext) * (state[i] - tCur * velocity[i]) + tNext * end;
    }
  }

  // The generated frames, band by band, back on the log-mel scale; the rest
  // of the bucket is silence.
  const auto vocoderInput = makeArray({1, kDim, bucket}, ml::DataType::float32);
  {
    // The log of the floor is the lowest value the mel extractor can emit.
    const float silence = std::log(constants::logMelFloor);
    float* melInput = vocoderInput.data<float>();
    for (int64_t c = 0; c < kDim; ++c) {
      for (int64_t j = 0; j < bucket; ++j) {
        // Transposes into band-major [1, kDim, bucket] order, skipping the prompt frames:
        // generated frame j is state row promptFrames + j.
        melInput[c * bucket + j] = j < generated ? kFeatureUnscale * state[static_cast<std::size_t>((promptFrames + j) * kDim + c)] : silence;
      }
    }
  }
  const auto vocoder = store_->vocoder(static_cast<int>(bucket));
  const std::string vocoderStage = "Vocoder" + std::to_string(bucket);
  const auto rendered = predict(vocoderStage, *vocoder, {{"mel", vocoderInput}});
  const auto audio = output(rendered, "audio", vocoderStage, "no audio output");
  // The sample count is the last dimension, or the element count when the shape has no dimensions.
  const int64_t available = audio.shape().empty() ? audio.count() : audio.shape().back();
  // Keeps (generated − 1)·hop48k samples, or fewer if the vocoder returned less.
  const int64_t kept = std::min(available, (generated - 1) * constants::hop48k);
  std::vector<float> samples(static_cast<std::size_t>(std::max<int64_t>(kept, 0)));
  copyRows(audio, samples.data(), 1, kept, vocoderStage);

  // The inverse of the input gain puts the output back at the prompt's original loudness.
  const float restore = quiet ? promptRms / constants::targetRms : 1.0f;
  for (float& sample : samples) {
    // Clamping comes before the restore, so scaled samples stay within the prompt's range.
    sample = std::clamp(sample, -1.0f, 1.0f);
    if (quiet) sample *= restore;
  }

  logger_.info("LuxTTS synth: prompt " + std::to_string(promptFrames) + " frames, generated " +
               std::to_string(generated) + " frames " + "(bucket " + std::to_string(bucket) + "), " +
               std::to_string(kept) + " samples @48kHz");
  LuxTtsSynthesisResult result;
  result.samples = std::move(samples);
  result.sampleRate = constants::outputSampleRate;
  result.promptFrames = static_cast<int>(promptFrames);
  result.generatedFrames = static_cast<int>(generated);
  result.featuresLength = static_cast<int>(features);
  return result;
}

}  // namespace tessaro
