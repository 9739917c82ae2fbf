/*
 * Turns audio into token ids and text. runPass computes mel features, pads or cuts them to the
 * encoder's 3500 frames and runs the encoder once. It then decodes greedily, one decoder call per
 * position. The decoder's key and value caches are created and zeroed per call, passed into each
 * step by name and replaced by the arrays that step returns, so the steps must run strictly in
 * order. transcribeLong cuts longer audio into overlapping windows, runs one pass per window,
 * joins the token streams with mergeTokenStreams, and only then converts the ids to text.
 */
#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"

#include "TessaroAudio/ASR/Cohere/CohereAsrError.h"
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "platform/ml/FeatureProvider.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// The encoder's input: 35 s of mel frames, which it turns into 438 frames.
constexpr int64_t encoderMelFrames = 3500;
// Used with encoderMelFrames as the ratio that maps valid mel frames to valid encoder frames in
// encoderValidFrames.
constexpr int64_t encoderOutputFrames = 438;
// The prompt fills positions 0…9. The choice made at position 9, the last prompt token, is the
// first one kept as output.
constexpr int64_t promptLength = 10;
// Windows start this many samples apart but each spans up to maxSamples, so consecutive windows
// overlap by maxSamples minus this hop.
constexpr int64_t windowHopSamples = 480000;  // 30 s
// Only the last 32 tokens of the merged stream and the first 32 of the new window are searched for
// a shared run.
constexpr int64_t mergeWindowTokens = 32;
// A shared run shorter than this counts as no overlap, and the two streams are concatenated whole.
constexpr int64_t mergeMinMatch = 4;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// Writes only element 0. That is the whole array for the {1} and {1, 1} shapes used here.
ml::MultiArray int32Array(std::vector<int64_t> shape, int32_t value) {
  ml::MultiArray array(std::move(shape), ml::DataType::int32);
  array.data<int32_t>()[0] = value;
  return array;
}

// The element type of the decoder's caches: what it declares for
// "k_cache_0", or float16.
ml::DataType cacheType(const ml::Model& decoder) {
  // The caches and both attention masks are built in this type, so they match what the decoder
  // declares.
  const auto* input = decoder.modelDescription().input("k_cache_0");
  if (input && input->type == ml::FeatureType::multiArray && input->multiArrayConstraint)
    return input->multiArrayConstraint->dataType;
  return ml::DataType::float16;
}

// For example, ('k', 3, true) gives "k_cache_3_out". Inputs use the name without the "_out"
// suffix.
std::string cacheName(char kind, int64_t layer, bool output) {
  return std::string(1, kind) + "_cache_" + std::to_string(layer) + (output ? "_out" : "");
}

}  // namespace

std::string_view CoherePipeline::compiledFileName(DecoderVariant variant) {
  return variant == DecoderVariant::v2 ? "cohere_decoder_cache_external_v2.mlmodelc"
                                       : "cohere_decoder_cache_external.mlmodelc";
}

bool CoherePipeline::usesStaticSelfMask(DecoderVariant variant) { return variant == DecoderVariant::v2; }

std::string_view CoherePipeline::name(DecoderVariant variant) { return variant == DecoderVariant::v2 ? "v2" : "v1"; }

// runEncoder copies numMelBins rows from the mel matrix, so fewer bands are refused here. Extra
// bands are allowed and never read.
CoherePipeline::CoherePipeline(std::shared_ptr<const CohereMelSpectrogram> mel) : mel_(std::move(mel)) {
  const auto bands = static_cast<int64_t>(mel_->melFilter().size());
  if (bands < CohereAsrConfig::numMelBins)
    throw CohereAsrError::invalidInput("Mel extractor gives " + std::to_string(bands) + " bands; the encoder reads " +
                                       std::to_string(CohereAsrConfig::numMelBins));
}

// totalSeconds also covers the text conversion, so it can exceed encoderSeconds plus
// decoderSeconds.
CoherePipeline::TranscriptionResult CoherePipeline::transcribe(const std::vector<float>& audio,
                                                               const LoadedModels& models,
                                                               CohereAsrConfig::Language language,
                                                               int64_t maxNewTokens, float repetitionPenalty,
                                                               int64_t noRepeatNgram) const {
  const auto start = Clock::now();
  Pass pass = runPass(audio, models, language, maxNewTokens, repetitionPenalty, noRepeatNgram);
  TranscriptionResult result;
  result.text = convertTokensToText(pass.tokens, models.vocabulary);
  result.tokenIds = std::move(pass.tokens);
  result.encoderSeconds = pass.encoderSeconds;
  result.decoderSeconds = pass.decoderSeconds;
  result.totalSeconds = secondsBetween(start, Clock::now());
  return result;
}

CoherePipeline::TranscriptionResult CoherePipeline::transcribeLong(const std::vector<float>& audio,
                                                                   const LoadedModels& models,
                                                                   CohereAsrConfig::Language language,
                                                                   int64_t maxNewTokens, float repetitionPenalty,
                                                                   int64_t noRepeatNgram) const {
  const auto start = Clock::now();
  const auto length = static_cast<int64_t>(audio.size());
  // Audio that fits one window takes the single-pass path, with no merging.
  if (length <= CohereAsrConfig::maxSamples)
    return transcribe(audio, models, language, maxNewTokens, repetitionPenalty, noRepeatNgram);

  TranscriptionResult result;
  // Example, if maxSamples is 560,000: 1,000,000 samples give the windows [0, 560000) and [480000,
  // 1000000). The loop then stops because 480000 + 560000 ≥ 1,000,000.
  for (int64_t windowStart = 0;; windowStart += windowHopSamples) {
    const int64_t windowEnd = std::min(length, windowStart + CohereAsrConfig::maxSamples);
    const std::vector<float> window(audio.begin() + windowStart, audio.begin() + windowEnd);
    Pass pass = runPass(window, models, language, maxNewTokens, repetitionPenalty, noRepeatNgram);
    result.encoderSeconds += pass.encoderSeconds;
    result.decoderSeconds += pass.decoderSeconds;
    // On the first window the accumulated stream is empty, so mergeTokenStreams returns the
    // window's tokens unchanged.
    result.tokenIds = mergeTokenStreams(result.tokenIds, pass.tokens, mergeWindowTokens, mergeMinMatch);
    // Tested after the window is decoded, so the window that reaches the end of the audio is
    // always transcribed.
    if (windowStart + CohereAsrConfig::maxSamples >= length) break;
  }
  // Text is built once from the merged ids. Windows therefore never duplicate text at the seams,
  // only tokens that the merge failed to drop.
  result.text = convertTokensToText(result.tokenIds, models.vocabulary);
  result.totalSeconds = secondsBetween(start, Clock::now());
  return result;
}

CoherePipeline::Pass CoherePipeline::runPass(const std::vector<float>& audio, const LoadedModels& models,
                                             CohereAsrConfig::Language language, int64_t maxNewTokens,
                                             float repetitionPenalty, int64_t noRepeatNgram) const {
  // Features are computed over the whole input before padding or truncation.
  auto features = mel_->compute(audio);
  // Audio past 35 s loses its frames here; its normalisation above still saw them.
  auto [paddedMel, featureLength] =
      CohereMelSpectrogram::padOrTruncate(std::move(features.mel), features.validFrames, encoderMelFrames);
  // Checked before any model runs, so audio with no valid frame never reaches the encoder.
  if (featureLength < 1) throw CohereAsrError::invalidInput("Audio too short to extract mel features");

  Pass pass;
  const auto encoderStart = Clock::now();
  const auto [hidden, validFrames] = runEncoder(paddedMel, featureLength, *models.encoder);
  const auto decoderStart = Clock::now();
  // The encoder time ends where decoding begins, so the two timings do not overlap.
  pass.encoderSeconds = secondsBetween(encoderStart, decoderStart);
  // The variant decides whether each step gets the fixed-length self-attention mask or the growing
  // one.
  pass.tokens = decodeCacheExternal(hidden, validFrames, language, maxNewTokens, repetitionPenalty, noRepeatNgram,
                                    *models.decoder, usesStaticSelfMask(models.decoderVariant));
  pass.decoderSeconds = secondsBetween(decoderStart, Clock::now());
  return pass;
}

std::pair<ml::MultiArray, int64_t> CoherePipeline::runEncoder(const CohereMelSpectrogram::Matrix& paddedMel,
                                                              int64_t featureLength, const ml::Model& encoder) {
  const int64_t bands = CohereAsrConfig::numMelBins;
  // The layout is [1, bands, frames], band-major: each band's 3500 frames sit contiguously. This
  // is why a whole row is copied per band.
  ml::MultiArray input({1, bands, encoderMelFrames}, ml::DataType::float32);
  float* rows = input.data<float>();
  // Each paddedMel row must hold at least encoderMelFrames values; padOrTruncate above sizes the
  // rows to that count.
  for (int64_t m = 0; m < bands; ++m)
    std::memcpy(rows + m * encoderMelFrames, paddedMel[static_cast<std::size_t>(m)].data(),
                sizeof(float) * encoderMelFrames);

  const ml::DictionaryFeatureProvider inputs{
      {"input_features", input},
      {"feature_length", int32Array({1}, static_cast<int32_t>(featureLength))},
  };
  const auto outputs = encoder.prediction(inputs);
  const auto hidden = outputs.multiArray("hidden_states");
  if (!hidden) throw CohereAsrError::encodingFailed("Encoder output missing 'hidden_states'");
  if (hidden->rank() < 2)
    throw CohereAsrError::encodingFailed("Encoder output 'hidden_states' has shape " + hidden->shapeDescription() +
                                         "; expected a sequence on its second dimension");
  // The encoder's own sequence length caps the valid-frame count. The 438 constant only sets the
  // ratio.
  const int64_t sequenceLength = hidden->shape()[1];
  return {*hidden, encoderValidFrames(featureLength, sequenceLength, encoderMelFrames, encoderOutputFrames)};
}

// Rounds up, so a partial encoder frame still counts. Example: featureLength 1000 gives ⌈1000 ×
// 438 / 3500⌉ = ⌈125.14⌉ = 126. A full 3500 gives 438. The result is clamped to the range
// 1…encoderSeqLen.
int64_t CoherePipeline::encoderValidFrames(int64_t featureLength, int64_t encoderSeqLen, int64_t melFrames,
                                           int64_t encoderFrames) {
  const double scaled = std::ceil(static_cast<double>(featureLength) * static_cast<double>(encoderFrames) /
                                  static_cast<double>(melFrames));
  return std::max<int64_t>(1, std::min(encoderSeqLen, static_cast<int64_t>(scaled)));
}

std::vector<int64_t> CoherePipeline::decodeCacheExternal(const ml::MultiArray& encoderHidden,
                                                         int64_t encoderValidFrames,
                                                         CohereAsrConfig::Language language, int64_t maxNewTokens,
                                                         float repetitionPenalty, int64_t noRepeatNgram,
                                                         const ml::Model& decoder, bool useStaticSelfMask) {
  const ml::DataType type = cacheType(decoder);
  const int64_t layers = CohereAsrConfig::numDecoderLayers;
  const std::vector<int64_t> cacheShape{1, CohereAsrConfig::numDecoderHeads, CohereAsrConfig::maxSeqLen,
                                        CohereAsrConfig::headDim};
  std::vector<ml::MultiArray> keys;
  std::vector<ml::MultiArray> values;
  // One zeroed key array and one zeroed value array per layer, each [1, heads, maxSeqLen,
  // headDim], so early positions read no stale values.
  for (int64_t i = 0; i < layers; ++i) {
    keys.emplace_back(cacheShape, type);
    values.emplace_back(cacheShape, type);
    zeroFill(keys.back());
    zeroFill(values.back());
  }

  const int64_t sequenceLength = encoderHidden.shape()[1];
  // Built once and reused at every step, because the encoder output does not change while
  // decoding.
  const ml::MultiArray crossMask = buildCrossAttentionMask(sequenceLength, encoderValidFrames, type);
  const std::vector<int64_t> prompt = CohereAsrConfig::promptSequence(language);
  // A negative total is a caller error; it decodes nothing, as 0 does.
  const int64_t total = promptLength + maxNewTokens;
  if (total <= 0) return {};
  // Example: maxNewTokens 20 gives 30 decoder calls, unless maxSeqLen is smaller. The choices at
  // steps 9…29 are kept, which is 21 tokens, maxNewTokens + 1.
  const int64_t steps = std::min(total, CohereAsrConfig::maxSeqLen);

  std::vector<int64_t> history;
  std::vector<int64_t> generated;
  // promptSequence must supply at least promptLength ids, because prompt[step + 1] is read for
  // every step below 9.
  int64_t token = prompt[0];
  for (int64_t step = 0;; ++step) {
    // position_id equals step, so the self-attention mask is rebuilt each step to cover positions
    // 0…step.
    ml::DictionaryFeatureProvider inputs{
        {"input_id", int32Array({1, 1}, static_cast<int32_t>(token))},
        {"position_id", int32Array({1, 1}, static_cast<int32_t>(step))},
        {"encoder_hidden_states", encoderHidden},
        {"cross_attention_mask", crossMask},
        {"attention_mask", buildSelfAttentionMask(step, useStaticSelfMask, type)},
    };
    // The cache arrays from the previous step go in under the input names. The outputs come back
    // under the "_out" names.
    for (int64_t i = 0; i < layers; ++i) {
      inputs.set(cacheName('k', i, false), keys[static_cast<std::size_t>(i)]);
      inputs.set(cacheName('v', i, false), values[static_cast<std::size_t>(i)]);
    }
    const auto outputs = decoder.prediction(inputs);
    const auto logits = outputs.multiArray("logits");
    if (!logits) throw CohereAsrError::decodingFailed("Decoder output missing 'logits'");

    // Copied into a float32 vector so the penalties can edit scores whatever the decoder's logits
    // type.
    std::vector<float> scores = copyLogitsFloat32(*logits);
    // The penalty runs first and the n-gram ban last, so a banned token keeps exactly the banned
    // score.
    applyRepetitionPenalty(scores, history, repetitionPenalty);
    applyNoRepeatNgram(scores, history, noRepeatNgram);
    // Clamped at 0, so a negative result from argmax is never used as a token id.
    const int64_t choice = std::max<int64_t>(ArrayArgmax::argmax(scores), 0);

    // The token fed at this step joins the history only after its own step.
    history.push_back(token);
    // At steps 0…8 the choice is discarded and the next prompt token is fed instead. The end token
    // itself is never added to the output.
    if (step >= promptLength - 1) {
      if (choice == CohereAsrConfig::SpecialTokens::eosToken) return generated;
      generated.push_back(choice);
    }

    // Every layer's updated key and value must be present. Otherwise decoding stops with an error
    // rather than reusing old caches.
    for (int64_t i = 0; i < layers; ++i) {
      auto key = outputs.multiArray(cacheName('k', i, true));
      auto value = outputs.multiArray(cacheName('v', i, true));
      if (!key || !value) throw CohereAsrError::decodingFailed("Missing updated cache for layer " + std::to_string(i));
      // Handed back as they came: the next step reads the very arrays.
      keys[static_cast<std::size_t>(i)] = *key;
      values[static_cast<std::size_t>(i)] = *value;
    }

    // Checked after the caches are updated, so the final step still records its choice.
    if (step + 1 == steps) return generated;
    // Prompt tokens are fed until position 9. After that each step feeds back its own greedy
    // choice.
    token = step + 1 < promptLength ? prompt[static_cast<std::size_t>(step + 1)] : choice;
  }
}

}  // namespace tessaro
