// One pass of the recognizer: preprocessor, encoder (or a preprocessor that
// already holds it) and the transducer decoder over one window of audio.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV2.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"
#include "TessaroAudio/Shared/MLArrayCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// "a, b, c".
std::string joined(const std::set<std::string>& names) {
  // Adds the separator only once the text is non-empty, so an empty set gives "" and a single name
  // comes back without a comma; names appear in the set's sorted order.
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The manager's settings with the installed version's blank and encoder width.
ASRConfig decodingConfig(const ASRConfig& config, AsrModelVersion version) {
  TdtConfig tdt = config.tdtConfig();
  // Compares the manager's blank id and encoder width with the values the installed version needs;
  // when both already match, the config is returned unchanged.
  const bool sameBlank = tdt.blankId == blankId(version);
  const bool sameWidth = config.encoderHiddenSize() == encoderHiddenSize(version);
  if (sameBlank && sameWidth) return config;
  // Reached when either value differs: the version's blank id and encoder width replace the
  // manager's, and every other setting is carried over into the rebuilt config.
  tdt.blankId = blankId(version);
  return ASRConfig(config.sampleRate(), tdt, encoderHiddenSize(version), config.parallelChunkConcurrency(),
                   config.streamingEnabled(), config.streamingThreshold(), config.melChunkContextOverride(),
                   config.dualDecodeArbitration(), config.seamGapRepair(), config.seamGapRepairMinGapSeconds());
}

// Hands the pass's audio input back to the shared cache however the pass ends.
class CachedArrayLease {
public:
  explicit CachedArrayLease(ml::MultiArray array) : array_(std::move(array)) {}
  // Runs on every way out of the pass, including the throws for a missing set, missing outputs and
  // cancellation, so the cached array goes back exactly once; deleted copies prevent a second
  // return.
  ~CachedArrayLease() { sharedMLArrayCache().returnArray(array_); }
  CachedArrayLease(const CachedArrayLease&) = delete;
  CachedArrayLease& operator=(const CachedArrayLease&) = delete;

private:
  ml::MultiArray array_;
};

int64_t framesFor(int64_t samples) {
  // Rounds up through double division: 1280 samples give 1 frame, 4800 give 4 (from 3.75), 240,000
  // give 188 (from 187.5), and 0 gives 0.
  return static_cast<int64_t>(
      std::ceil(static_cast<double>(samples) / static_cast<double>(AsrManager::samplesPerEncoderFrame)));
}

}  // namespace

ml::DictionaryFeatureProvider AsrManager::preparePreprocessorInput(std::span<const float> audio,
                                                                   std::optional<int64_t> actualLength) const {
  const auto count = static_cast<int64_t>(audio.size());
  // The [1, N] array is taken from the shared cache, not allocated here; the caller hands it back,
  // as executeMLInferenceWithTimings does through CachedArrayLease.
  ml::MultiArray signal = sharedMLArrayCache().getArray({1, count}, ml::DataType::float32);
  // The last axis of [1, N] is dense whatever the row padding: one block copy.
  if (count > 0) std::memcpy(signal.data<float>(), audio.data(), audio.size() * sizeof(float));
  ml::MultiArray length({1}, ml::DataType::int32);
  *length.data<int32_t>() = static_cast<int32_t>(actualLength.value_or(count));
  return ml::DictionaryFeatureProvider{{"audio_signal", signal}, {"audio_length", length}};
}

std::pair<std::vector<float>, int64_t> AsrManager::frameAlignedAudio(std::vector<float> samples,
                                                                     bool allowAlignment) {
  const auto count = static_cast<int64_t>(samples.size());
  // With 4800 samples the aligned length is 4 × 1280 = 5120, so 320 zeros are appended; 240,001
  // samples would need 240,640, which is above one window, so they come back unchanged.
  const int64_t aligned = framesFor(count) * samplesPerEncoderFrame;
  if (allowAlignment && count < aligned && aligned <= modelWindowSamples) {
    samples.resize(static_cast<std::size_t>(aligned), 0.0f);
    return {std::move(samples), aligned};
  }
  return {std::move(samples), count};
}

ml::DictionaryFeatureProvider AsrManager::prepareEncoderInput(const ml::Model& encoder,
                                                              const ml::DictionaryFeatureProvider& preprocessorOutput,
                                                              const ml::DictionaryFeatureProvider& originalInput) {
  const auto names = encoder.modelDescription().inputNames();
  const auto available = preprocessorOutput.featureNames();
  // When the preprocessor already yields every input the encoder names, its whole output is passed
  // on, extra features included.
  if (std::all_of(names.begin(), names.end(), [&](const std::string& name) { return available.count(name) > 0; }))
    return preprocessorOutput;

  ml::DictionaryFeatureProvider::Dictionary features;
  // Otherwise only the encoder's named inputs are gathered, each taken from the preprocessor
  // output first and from the original preprocessor input second.
  for (const auto& name : names) {
    auto value = preprocessorOutput.featureValue(name);
    if (!value) value = originalInput.featureValue(name);
    // Fails only when neither source holds the input; the message lists the names from both
    // sources to show what was there.
    if (!value)
      throw ASRError::processingFailed("Missing required encoder input: " + name + ". Available inputs: " +
                                       joined(available) + ", " + "fallback inputs: " +
                                       joined(originalInput.featureNames()));
    features.insert_or_assign(name, *value);
  }
  return ml::DictionaryFeatureProvider(std::move(features));
}

AsrInferenceResult AsrManager::executeMLInferenceWithTimings(std::span<const float> window,
                                                             TdtDecoderState& decoderState,
                                                             const AsrPassOptions& options,
                                                             const platform::CancellationToken& cancellation) {
  const ml::DictionaryFeatureProvider input = preparePreprocessorInput(window, options.originalLength);
  // The lease is created before anything below can throw, so the audio array is returned even when
  // no set is installed.
  const CachedArrayLease lease(*input.multiArray("audio_signal"));

  // One consistent set for the whole pass, even if another caller installs a
  // new one meanwhile; the predictions run outside the manager's lock.
  const Installed installed = snapshot();
  // Only the preprocessor is required here; the decoder and joint are checked in decode(). Without
  // an encoder, the preprocessor's outputs are read as the encoder's.
  if (!installed.preprocessor) throw ASRError::notInitialized();

  // Cancellation is checked before each prediction, never during one, so a running prediction
  // always completes first.
  cancellation.throwIfCancelled();
  ml::DictionaryFeatureProvider encoderOutputs = installed.preprocessor->prediction(input, predictionOptions_);
  if (installed.encoder) {
    const auto encoderInput = prepareEncoderInput(*installed.encoder, encoderOutputs, input);
    cancellation.throwIfCancelled();
    encoderOutputs = installed.encoder->prediction(encoderInput, predictionOptions_);
  }

  const auto encoderOutput = encoderOutputs.multiArray("encoder");
  if (!encoderOutput) throw ASRError::processingFailed("Invalid encoder output");
  const auto encoderLength = encoderOutputs.multiArray("encoder_length");
  if (!encoderLength) throw ASRError::processingFailed("Invalid encoder output length");
  // The decoder receives element 0 of "encoder_length" as the sequence length.
  const auto encoderSequenceLength = static_cast<int64_t>(encoderLength->value(0));

  // For a 240,000-sample window with originalLength 4800 this gives 4 frames; with neither option
  // set it gives 188, the padded window's full count.
  const int64_t actualAudioFrames =
      options.actualAudioFrames.value_or(framesFor(options.originalLength.value_or(static_cast<int64_t>(window.size()))));

  AsrInferenceResult result;
  result.hypothesis = decode(installed, *encoderOutput, encoderSequenceLength, actualAudioFrames, decoderState,
                             options, cancellation);
  result.encoderSequenceLength = encoderSequenceLength;
  return result;
}

TdtHypothesis AsrManager::tdtDecodeWithTimings(const ml::MultiArray& encoderOutput, int64_t encoderSequenceLength,
                                               int64_t actualAudioFrames, TdtDecoderState& decoderState,
                                               const AsrPassOptions& options,
                                               const platform::CancellationToken& cancellation) {
  // Uses the set installed at the time of this call, read under the lock through snapshot().
  return decode(snapshot(), encoderOutput, encoderSequenceLength, actualAudioFrames, decoderState, options,
                cancellation);
}

TdtHypothesis AsrManager::decode(const Installed& installed, const ml::MultiArray& encoderOutput,
                                 int64_t encoderSequenceLength, int64_t actualAudioFrames,
                                 TdtDecoderState& decoderState, const AsrPassOptions& options,
                                 const platform::CancellationToken& cancellation) const {
  // Needs the model set for its version, as well as the decoder and joint; a set without a
  // preprocessor is still accepted here.
  if (!installed.models || !installed.decoder || !installed.joint) throw ASRError::notInitialized();
  const AsrModelVersion version = installed.models->version();

  TdtDecodeWindow window(encoderOutput, encoderSequenceLength, actualAudioFrames);
  window.contextFrameAdjustment = options.contextFrameAdjustment;
  window.isLastChunk = options.isLastChunk;
  window.globalFrameOffset = options.globalFrameOffset;
  window.emitTokensAfterGlobalFrame = options.emitTokensAfterGlobalFrame;
  window.initialTimeIndexOverride = options.initialTimeIndexOverride;

  // Rebuilt on every pass so the decoder sees the installed version's blank id and encoder width.
  const ASRConfig config = decodingConfig(config_, version);
  switch (version) {
    case AsrModelVersion::v3: {
      window.language = options.language;
      // A raw pointer, kept valid for the call by the snapshot's shared_ptr, which `installed`
      // holds until decode returns.
      window.vocabulary = installed.vocabulary.get();
      const TdtDecoderV3 decoder(AppLogger("TDT"), config, TdtModelInference());
      return decoder.decodeWithTimings(window, *installed.decoder, *installed.joint, decoderState, cancellation);
    }
    // tdtJa uses the v3 decoder but gets neither the language hint nor the vocabulary; the hint is
    // only logged.
    case AsrModelVersion::tdtJa: {
      if (options.language)
        logger_.debug("Ignoring `language` hint for tdtJa: TokenLanguageFilter currently supports Latin/Cyrillic "
                      "only; Japanese output is always kept.");
      const TdtDecoderV3 decoder(AppLogger("TDT"), config, TdtModelInference());
      return decoder.decodeWithTimings(window, *installed.decoder, *installed.joint, decoderState, cancellation);
    }
    // Both versions use the v2 decoder, which takes only the config; a language hint is logged and
    // dropped.
    case AsrModelVersion::v2:
    case AsrModelVersion::tdtCtc110m: {
      if (options.language)
        logger_.debug(
            "Ignoring `language` hint: script filtering requires the v3 joint decoder; loaded model is " +
            std::string(caseName(version)) + ".");
      const TdtDecoderV2 decoder(config);
      return decoder.decodeWithTimings(window, *installed.decoder, *installed.joint, decoderState, cancellation);
    }
  }
  // Reached only for a version value outside the cases above.
  throw ASRError::notInitialized();
}

ASRResult AsrManager::transcribeSinglePass(std::span<const float> samples, TdtDecoderState& decoderState,
                                           std::optional<Language> language,
                                           std::chrono::steady_clock::time_point startTime,
                                           const platform::CancellationToken& cancellation) {
  const auto count = static_cast<int64_t>(samples.size());
  if (count > modelWindowSamples)
    throw std::invalid_argument("A single pass takes at most " + std::to_string(modelWindowSamples) + " samples");

  // The same rule as frameAlignedAudio with alignment allowed: 4800 samples give audioLength 5120,
  // while exactly 240,000 samples stay at 240,000 because 240,640 is above one window.
  const int64_t aligned = framesFor(count) * samplesPerEncoderFrame;
  const int64_t audioLength = count < aligned && aligned <= modelWindowSamples ? aligned : count;
  // Alignment zeros and window padding are the same zeros: one padded window.
  std::vector<float> window(static_cast<std::size_t>(modelWindowSamples), 0.0f);
  // Samples fill the start of the zeroed window, and the rest stays zero, covering both the
  // alignment padding and the window padding.
  std::copy(samples.begin(), samples.end(), window.begin());

  AsrPassOptions options;
  options.originalLength = audioLength;
  // A single pass is the whole recording, so the final frames are flushed and no pending advance
  // is left in the caller's state.
  options.isLastChunk = true;
  options.language = language;
  const AsrInferenceResult pass = executeMLInferenceWithTimings(window, decoderState, options, cancellation);
  // Counts from the caller's startTime up to the end of the pass; the text, timing and confidence
  // work below is not included.
  const double processingTime =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();

  const TdtHypothesis& hypothesis = pass.hypothesis;
  ASRResult result;
  result.text = convertTokensToText(hypothesis.ySequence);
  result.tokenTimings = createTokenTimings(hypothesis.ySequence, hypothesis.timestamps, hypothesis.tokenConfidences,
                                           hypothesis.tokenDurations);
  // Text that is empty or holds only whitespace counts as empty for the confidence calculation.
  const bool isEmpty = result.text.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
  result.confidence =
      calculateConfidence(static_cast<int64_t>(hypothesis.ySequence.size()), isEmpty, hypothesis.tokenConfidences);
  // Based on the unpadded sample count, so 4800 samples at 16 kHz give 0.3 s even though the pass
  // ran over a full window.
  result.duration = static_cast<double>(count) / static_cast<double>(config_.sampleRate());
  result.processingTime = processingTime;
  return result;
}

}  // namespace tessaro
