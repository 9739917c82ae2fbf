// The session factory of the key/value-cache placements: everything every
// chunk shares is prepared here, the voice's cache above all.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsRandomSeed.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSession.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizerLog.h"

#include <cmath>

namespace tessaro {

std::shared_ptr<PocketTtsSession> PocketTtsSynthesizer::makeSession(const PocketTtsVoiceData& voiceData,
                                                                    float temperature, std::optional<uint64_t> seed,
                                                                    PocketTtsLanguage language) {
  PocketTtsModelStore& store = requireModelStore();
  KVPath path = kvPath(store);
  const uint64_t chosenSeed = seed ? *seed : pocketTtsRandomSeed();

  // The voice alone: every chunk later adds its text to a copy of this.
  auto voiceKVSnapshot = prefillKVCache(voiceData, {}, path.constants->bosBeforeVoice, *path.condModel,
                                        path.condLayerKeys, *path.condPrefillModel, path.condPrefillLayerKeys,
                                        path.useCondPrefill);
  const double position = voiceKVSnapshot.positions.empty() ? 0.0 : voiceKVSnapshot.positions[0].value(0);
  pocketTtsSynthesizerLogger().info("Session voice prefill at position " +
                                    std::to_string(int64_t(std::isfinite(position) ? std::trunc(position) : 0.0)));

  auto session = std::make_shared<PocketTtsSession>(PocketTtsSession::Configuration{
      .condModel = std::move(path.condModel),
      .condPrefillModel = std::move(path.condPrefillModel),
      .useCondPrefill = path.useCondPrefill,
      .stepModel = std::move(path.stepModel),
      .flowModel = std::move(path.flowModel),
      .mimiModel = std::move(path.mimiModel),
      .condLayerKeys = std::move(path.condLayerKeys),
      .condPrefillLayerKeys = std::move(path.condPrefillLayerKeys),
      .flowlmLayerKeys = std::move(path.flowlmLayerKeys),
      .mimiKeys = std::move(path.mimiKeys),
      .voiceKVSnapshot = std::move(voiceKVSnapshot),
      .constants = std::move(path.constants),
      .bosEmb = std::move(path.bosEmb),
      .temperature = temperature,
      .language = language,
      .maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
      .mimiState = std::move(path.mimiState),
      .rng = SeededRNG(chosenSeed),
  });
  session->start();
  return session;
}

}  // namespace tessaro
