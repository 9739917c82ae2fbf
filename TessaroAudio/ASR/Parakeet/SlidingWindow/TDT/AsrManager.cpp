/*
 * Holds the installed transducer model parts (preprocessor, encoder, decoder, joint, vocabulary
 * and the model set) behind mutex_. They are set at construction or by loadModels and read through
 * snapshot and the accessors. The token helpers turn ids into text, timings, confidence and
 * deduplicated seams, handing the installed vocabulary and config to AsrTokenProcessing. cleanup
 * drops the model handles and clears the shared array cache, while reset only clears the cache.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"

#include "TessaroAudio/Shared/MLArrayCache.h"
#include "platform/core/Environment.h"

#include <limits>

namespace tessaro {

namespace {

// The word-start mark U+2581, which convertTokensToText turns into a space.
constexpr std::string_view wordMarker = "\u2581";

}  // namespace

AsrManager::AsrManager(ASRConfig config, std::optional<AsrModels> models)
    : logger_("ASR"),
      config_(std::move(config)),
      audioConverter_(AudioConverter::defaultTargetFormat(), false),
      progressEmitter_(std::make_shared<ProgressEmitter>()) {
  // Starting from an empty vocabulary means that, without models, convertTokensToText finds no
  // pieces instead of dereferencing a null pointer.
  installed_.vocabulary = std::make_shared<const TokenVocabulary>();
  if (models) install(*models);
  // The first array is the audio input of every pass, so the first pass need
  // not allocate it; the others are the length input and a decoder state.
  sharedMLArrayCache().prewarm({{{1, modelWindowSamples}, platform::ml::DataType::float32},
                                {{1}, platform::ml::DataType::int32},
                                {{2, 1, TdtDecoderState::hiddenSize}, platform::ml::DataType::float32}});
  progressEmitter_->ensureSession();
}

void AsrManager::install(const AsrModels& models) {
  std::lock_guard lock(mutex_);
  installed_.preprocessor = models.preprocessor();
  installed_.encoder = models.encoder();
  installed_.decoder = models.decoder();
  installed_.joint = models.joint();
  installed_.vocabulary = models.sharedVocabulary();
  installed_.models = models;
}

void AsrManager::loadModels(const AsrModels& models) {
  logger_.info("Loading AsrManager with provided models");
  install(models);
  logger_.info("AsrManager loaded successfully with provided models");
}

void AsrManager::initialize(const AsrModels& models) { loadModels(models); }

// Returns null when no model set is installed; otherwise builds a separate manager, with its own
// mutex and installed state, from the same config and models.
std::shared_ptr<AsrManager> AsrManager::makeWorkerClone() const {
  auto models = asrModels();
  if (!models) return nullptr;
  return std::make_shared<AsrManager>(config_, std::move(models));
}

// The vocabulary is kept, so token ids still convert to text after cleanup.
void AsrManager::cleanup() {
  {
    std::lock_guard lock(mutex_);
    installed_.models.reset();
    installed_.preprocessor.reset();
    installed_.encoder.reset();
    installed_.decoder.reset();
    installed_.joint.reset();
  }
  sharedMLArrayCache().clear();
  logger_.info("AsrManager resources cleaned up");
}

// Installed models stay; only the shared array cache is emptied.
void AsrManager::reset() { sharedMLArrayCache().clear(); }

AsrManager::Installed AsrManager::snapshot() const {
  std::lock_guard lock(mutex_);
  // Returned as one copy taken under the lock, so callers see a consistent set of parts.
  return installed_;
}

bool AsrManager::isAvailable() const {
  std::lock_guard lock(mutex_);
  // The decoder, joint and preprocessor are always required; a separate encoder is needed only
  // when a model set is recorded and its version has no fused encoder.
  if (!installed_.decoder || !installed_.joint || !installed_.preprocessor) return false;
  if (!installed_.models || hasFusedEncoder(installed_.models->version())) return true;
  return installed_.encoder != nullptr;
}

int64_t AsrManager::decoderLayerCount() const {
  std::lock_guard lock(mutex_);
  // Falls back to 2 layers when no model set is installed.
  return installed_.models ? decoderLayers(installed_.models->version()) : 2;
}

std::optional<AsrModelVersion> AsrManager::modelVersion() const {
  std::lock_guard lock(mutex_);
  if (!installed_.models) return std::nullopt;
  return installed_.models->version();
}

std::optional<AsrModels> AsrManager::asrModels() const {
  std::lock_guard lock(mutex_);
  return installed_.models;
}

std::shared_ptr<const TokenVocabulary> AsrManager::vocabulary() const {
  std::lock_guard lock(mutex_);
  return installed_.vocabulary;
}

bool AsrManager::melChunkContext() const {
  if (auto override = config_.melChunkContextOverride()) return *override;
  // Unless overridden, true for every version except v3, including when no model set is installed.
  return modelVersion() != AsrModelVersion::v3;
}

ProgressStream AsrManager::transcriptionProgressStream() { return progressEmitter_->ensureSession(); }

// Unknown ids are skipped, word marks become spaces and surrounding spaces and tabs are trimmed:
// "▁hel", "lo", "▁world" give " hello world" and then "hello world"; whitespace-only text gives
// "".
std::string AsrManager::convertTokensToText(std::span<const int64_t> tokenIds) const {
  if (tokenIds.empty()) return {};
  const auto pieces = vocabulary();
  std::string text;
  for (int64_t id : tokenIds) {
    // Ids outside the int range are skipped so the cast below cannot narrow.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) continue;
    auto it = pieces->find(static_cast<int>(id));
    if (it != pieces->end()) text += it->second;
  }
  std::string spaced;
  spaced.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, wordMarker.size(), wordMarker) == 0) {
      spaced += ' ';
      i += wordMarker.size();
    } else {
      spaced += text[i++];
    }
  }
  const auto first = spaced.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = spaced.find_last_not_of(" \t");
  return spaced.substr(first, last - first + 1);
}

float AsrManager::calculateConfidence(int64_t tokenCount, bool isEmpty,
                                      std::span<const float> tokenConfidences) const {
  return AsrTokenProcessing::calculateConfidence(tokenCount, isEmpty, tokenConfidences, logger_);
}

std::vector<TokenTiming> AsrManager::createTokenTimings(std::span<const int64_t> tokenIds,
                                                        std::span<const int64_t> timestamps,
                                                        std::span<const float> confidences,
                                                        std::span<const int64_t> tokenDurations) const {
  // The shared_ptr returned by vocabulary() lives until the end of this full expression, so
  // dereferencing it is valid for the call.
  return AsrTokenProcessing::createTokenTimings(tokenIds, timestamps, confidences, tokenDurations, *vocabulary(),
                                                platform::ProcessEnvironment::shared());
}

AsrTokenProcessing::DeduplicatedTokens AsrManager::removeDuplicateTokenSequence(
    std::span<const int64_t> previous, std::span<const int64_t> current, int64_t maxOverlap,
    std::optional<std::span<const int64_t>> previousTimestamps,
    std::optional<std::span<const int64_t>> currentTimestamps, int64_t frameTolerance) const {
  // Adds the configured boundarySearchFrames from the TDT settings to the caller's arguments.
  return AsrTokenProcessing::removeDuplicateTokenSequence(previous, current, maxOverlap, previousTimestamps,
                                                          currentTimestamps, frameTolerance,
                                                          config_.tdtConfig().boundarySearchFrames, logger_);
}

}  // namespace tessaro
