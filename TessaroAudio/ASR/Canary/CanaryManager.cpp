/*
 * Runs a Canary model set over audio. The public transcribe() overloads take the operation mutex,
 * transcribeSamples() cuts the audio into windows, and each window passes through
 * runPreprocessor(), runEncoder() and the decoding steps to become token ids. Audio of one window
 * or less is decoded in one go. Longer audio gets overlapping windows whose token streams are
 * merged as each arrives, and only the merged stream is detokenized.
 */
#include "TessaroAudio/ASR/Canary/CanaryManager.h"

#include "TessaroAudio/ASR/Canary/CanaryConfig.h"
#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "platform/ml/FeatureProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Windows of long audio start this many samples apart.
constexpr std::int64_t windowStride = CanaryConfig::maxSamples - CanaryConfig::chunkOverlapSamples;
// How much of two neighbouring windows' token streams is searched for the
// run they share, and how long that run must be to join them there.
constexpr std::size_t mergeWindowTokens = 32;
constexpr std::size_t mergeMinMatch = 4;

// Turns a model output value into a frame count: NaN becomes 0, and other values are clamped to
// ±1e15 so the cast stays within int64.
std::int64_t countFrom(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int64_t>(std::clamp(value, -1e15, 1e15));
}

}  // namespace

const AppLogger& CanaryManager::logger() {
  // A function-local static, built once on first use.
  static const AppLogger instance("CanaryManager");
  return instance;
}

CanaryManager::CanaryManager(CanaryModels models, std::vector<std::int32_t> prompt)
    : models_(std::move(models)), prompt_(std::move(prompt)) {
  if (prompt_.empty()) throw std::invalid_argument("A Canary prompt must hold at least one token");
  if (!models_.preprocessor || !models_.encoder || !models_.decoder || !models_.projection || !models_.tokenizer)
    throw std::invalid_argument("A Canary model set must hold all four models and the vocabulary");
}

std::unique_ptr<CanaryManager> CanaryManager::load(CanaryPrecision precision,
                                                   const DownloadProgressHandler& progressHandler,
                                                   const platform::CancellationToken& cancellation) {
  // Not forced, so files already in the folder are used as they are.
  const auto folder = CanaryModels::download(precision, false, progressHandler, cancellation);
  CanaryModels models = CanaryModels::load(folder, precision);
  return std::make_unique<CanaryManager>(
      std::move(models), std::vector<std::int32_t>(CanaryConfig::promptEnTranscribePnc.begin(),
                                                   CanaryConfig::promptEnTranscribePnc.end()));
}

std::string CanaryManager::transcribe(const std::filesystem::path& audioURL) {
  // Held through both reading and transcription, so a call on either overload waits for any
  // running one.
  std::lock_guard lock(operationMutex_);
  const AudioConverter converter;
  const std::vector<float> samples = converter.resampleAudioFile(audioURL);
  return transcribeSamples(samples);
}

std::string CanaryManager::transcribe(std::span<const float> audio) {
  std::lock_guard lock(operationMutex_);
  return transcribeSamples(audio);
}

std::string CanaryManager::transcribeSamples(std::span<const float> audio) const {
  const auto count = static_cast<std::int64_t>(audio.size());
  // Up to 240000 samples (15 s) is one window with no merging.
  if (count <= CanaryConfig::maxSamples) return detokenize(*models_.tokenizer, transcribeWindow(audio));

  std::vector<std::int64_t> merged;
  // Example: 500000 samples give windows starting at 0, 192000 and 384000. The last runs to 500000
  // and holds only 116000 samples.
  for (std::int64_t start = 0;; start += windowStride) {
    const std::int64_t end = std::min(count, start + CanaryConfig::maxSamples);
    const auto window = audio.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // The first window merges onto an empty stream.
    merged = mergeTokenStreams(merged, transcribeWindow(window), mergeWindowTokens, mergeMinMatch);
    // Stops after the window that reaches the end, so no further window starts inside the final
    // overlap.
    if (start + CanaryConfig::maxSamples >= count) break;
  }
  return detokenize(*models_.tokenizer, merged);
}

std::vector<std::int64_t> CanaryManager::transcribeWindow(std::span<const float> audio) const {
  const PreprocessorOutput mel = runPreprocessor(audio);
  const EncoderOutput encoded = runEncoder(mel.processed, mel.processedLength);
  return greedyDecode(makeDecoderContext(encoded.encoder, encoded.frameCount));
}

CanaryManager::PreprocessorOutput CanaryManager::runPreprocessor(std::span<const float> audio) const {
  auto count = static_cast<std::int64_t>(audio.size());
  // transcribeSamples never passes more than one window, so only other callers reach this
  // truncation.
  if (count > CanaryConfig::maxSamples) {
    logger().warning("Audio " + std::to_string(count) + " samples > 15 s window; truncating to " +
                     std::to_string(CanaryConfig::maxSamples));
    count = CanaryConfig::maxSamples;
  }
  // The signal always has the full window length, and audio_length tells the preprocessor how many
  // samples are real.
  const ml::MultiArray signal({1, CanaryConfig::maxSamples}, ml::DataType::float32);
  // A count of 0 skips the copy, so the data pointer of an empty span is never read.
  if (count > 0) std::memcpy(signal.data<float>(), audio.data(), static_cast<std::size_t>(count) * sizeof(float));
  const ml::MultiArray length({1}, ml::DataType::int32);
  length.data<std::int32_t>()[0] = static_cast<std::int32_t>(count);

  const auto outputs = models_.preprocessor->prediction(
      ml::DictionaryFeatureProvider{{"audio_signal", signal}, {"audio_length", length}});
  auto processed = outputs.multiArray("processed");
  auto processedLength = outputs.multiArray("processed_length");
  if (!processed || !processedLength) throw ASRError::processingFailed("Canary preprocessor produced no `processed`");
  return {*processed, *processedLength};
}

CanaryManager::EncoderOutput CanaryManager::runEncoder(const ml::MultiArray& mel, const ml::MultiArray& melLength) const {
  const ml::MultiArray featuresLength({1}, ml::DataType::int32);
  // The preprocessor's length is copied into a new int32 array under the input name the encoder
  // takes.
  featuresLength.setValue(0, melLength.value(0));
  const auto outputs =
      models_.encoder->prediction(ml::DictionaryFeatureProvider{{"features", mel}, {"features_length", featuresLength}});
  auto encoder = outputs.multiArray("encoder");
  if (!encoder) throw ASRError::processingFailed("Canary encoder produced no `encoder`");
  const auto encoderLength = outputs.multiArray("encoder_length");
  // Without an encoder_length output, all 188 frames count as valid.
  return {*encoder, encoderLength ? countFrom(encoderLength->value(0)) : CanaryConfig::encoderFrames};
}

}  // namespace tessaro
