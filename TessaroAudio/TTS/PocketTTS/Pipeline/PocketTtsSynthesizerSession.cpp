// The session factories: everything every chunk shares is prepared here, on
// the key/value-cache placements the voice's cache above all; the stateful
// placement prepares its voice at the session's first chunk.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsRandomSeed.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSession.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizerLog.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/core/PlatformVersion.h"

#include <cmath>

namespace tessaro {

// The aneState placement is handed to makeStateSession with the default chunk size. Any other
// placement prefills the voice-only key/value cache once here and gives that snapshot, the path
// and a seeded generator to a new session, which is started before it is returned.
std::shared_ptr<PocketTtsSession> PocketTtsSynthesizer::makeSession(const PocketTtsVoiceData& voiceData,
                                                                    float temperature, std::optional<uint64_t> seed,
                                                                    PocketTtsLanguage language) {
  PocketTtsModelStore& store = requireModelStore();
  if (store.placement() == PocketTtsModelPlacement::aneState) {
    return makeStateSession(voiceData, temperature, seed, language, PocketTtsConstants::maxTokensPerChunk);
  }
  KVPath path = kvPath(store);
  // With no seed given, a fresh random seed is drawn. Passing the same seed gives the same
  // generator start.
  const uint64_t chosenSeed = seed ? *seed : pocketTtsRandomSeed();

  // The voice alone: every chunk later adds its text to a copy of this.
  auto voiceKVSnapshot = prefillKVCache(voiceData, {}, path.constants->bosBeforeVoice, *path.condModel,
                                        path.condLayerKeys, *path.condPrefillModel, path.condPrefillLayerKeys,
                                        path.useCondPrefill);
  // Read only for the log line. It uses the first positions entry at index 0, or 0 when there are
  // no positions.
  const double position = voiceKVSnapshot.positions.empty() ? 0.0 : voiceKVSnapshot.positions[0].value(0);
  // A non-finite position is logged as 0. Otherwise it is truncated toward zero, so 12.9 logs as
  // 12.
  pocketTtsSynthesizerLogger().info("Session voice prefill at position " +
                                    std::to_string(int64_t(std::isfinite(position) ? std::trunc(position) : 0.0)));

  auto session = std::make_shared<PocketTtsSession>(PocketTtsSession::Configuration{
      .path = std::move(path),
      .voiceKVSnapshot = std::move(voiceKVSnapshot),
      .temperature = temperature,
      .language = language,
      .maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
      .rng = SeededRNG(chosenSeed),
      .stateModels = std::nullopt,
      .stateVoiceData = std::nullopt,
  });
  session->start();
  return session;
}

// Needs a runtime with stateful models and throws processingFailed otherwise. It gathers the
// constants, state models, Mimi decoder and keys, the initial Mimi state read from the repository
// folder, and the BOS embedding. No voice prefill happens here: the voice data is copied into the
// session configuration, and the chunk size is the caller's.
std::shared_ptr<PocketTtsSession> PocketTtsSynthesizer::makeStateSession(const PocketTtsVoiceData& voiceData,
                                                                         float temperature,
                                                                         std::optional<uint64_t> seed,
                                                                         PocketTtsLanguage language,
                                                                         int maxTokensPerChunk) {
  PocketTtsModelStore& store = requireModelStore();
  // Checked before any store lookup, so an unsupported runtime fails before models or files are
  // touched.
  if (!platform::currentPlatformVersion().hasStatefulModels) {
    throw PocketTTSError::processingFailed(
        "PocketTTS `.aneState` placement requires a machine-learning runtime with model state and multifunction "
        "models.");
  }
  auto constants = store.constants();
  PocketTtsStateModels stateModels = store.stateModels();
  auto mimiModel = store.mimiDecoder();
  auto mimiKeys = store.mimiDecoderKeys();
  const auto languageRoot = store.repoDir();
  auto mimiState = loadMimiInitialState(languageRoot, mimiKeys);
  auto bosEmb = createBosEmbedding(constants->bosEmbedding);
  const uint64_t chosenSeed = seed ? *seed : pocketTtsRandomSeed();

  // Only the decoding side: the stateful model stands in for the others.
  KVPath path{.constants = std::move(constants),
              .condModel = {},
              .condPrefillModel = {},
              .useCondPrefill = false,
              .stepModel = {},
              .flowModel = {},
              .mimiModel = std::move(mimiModel),
              .condLayerKeys = {},
              .condPrefillLayerKeys = std::nullopt,
              .flowlmLayerKeys = {},
              .mimiKeys = std::move(mimiKeys),
              .mimiState = std::move(mimiState),
              .bosEmb = std::move(bosEmb)};
  auto session = std::make_shared<PocketTtsSession>(PocketTtsSession::Configuration{
      .path = std::move(path),
      .voiceKVSnapshot = std::nullopt,
      .temperature = temperature,
      .language = language,
      .maxTokensPerChunk = maxTokensPerChunk,
      .rng = SeededRNG(chosenSeed),
      .stateModels = std::move(stateModels),
      .stateVoiceData = voiceData,
  });
  session->start();
  return session;
}

}  // namespace tessaro
