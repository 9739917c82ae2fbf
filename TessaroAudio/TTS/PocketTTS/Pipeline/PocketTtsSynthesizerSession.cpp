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
  auto constants = store.constants();
  auto condModel = store.condStep();
  auto stepModel = store.flowlmStep();
  auto flowModel = store.flowDecoder();
  auto mimiModel = store.mimiDecoder();
  auto condLayerKeys = store.condStepLayerKeys();
  auto condPrefillLayerKeys = store.condPrefillStepLayerKeys();
  const bool useCondPrefill = store.hasCondPrefill() && condPrefillLayerKeys.has_value();
  auto condPrefillModel = useCondPrefill ? store.condPrefill() : condModel;
  auto flowlmLayerKeys = store.flowLMStepLayerKeys();
  auto mimiKeys = store.mimiDecoderKeys();
  const std::filesystem::path languageRoot = store.repoDir();
  auto mimiState = loadMimiInitialState(languageRoot, mimiKeys);
  auto bosEmb = createBosEmbedding(constants->bosEmbedding);
  const uint64_t chosenSeed = seed ? *seed : pocketTtsRandomSeed();

  // The voice alone: every chunk later adds its text to a copy of this.
  auto voiceKVSnapshot = prefillKVCache(voiceData, {}, constants->bosBeforeVoice, *condModel, condLayerKeys,
                                        *condPrefillModel, condPrefillLayerKeys, useCondPrefill);
  const double position = voiceKVSnapshot.positions.empty() ? 0.0 : voiceKVSnapshot.positions[0].value(0);
  pocketTtsSynthesizerLogger().info("Session voice prefill at position " +
                                    std::to_string(int64_t(std::isfinite(position) ? std::trunc(position) : 0.0)));

  auto session = std::make_shared<PocketTtsSession>(PocketTtsSession::Configuration{
      .condModel = std::move(condModel),
      .condPrefillModel = std::move(condPrefillModel),
      .useCondPrefill = useCondPrefill,
      .stepModel = std::move(stepModel),
      .flowModel = std::move(flowModel),
      .mimiModel = std::move(mimiModel),
      .condLayerKeys = std::move(condLayerKeys),
      .condPrefillLayerKeys = std::move(condPrefillLayerKeys),
      .flowlmLayerKeys = std::move(flowlmLayerKeys),
      .mimiKeys = std::move(mimiKeys),
      .voiceKVSnapshot = std::move(voiceKVSnapshot),
      .constants = std::move(constants),
      .bosEmb = std::move(bosEmb),
      .temperature = temperature,
      .language = language,
      .maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
      .mimiState = std::move(mimiState),
      .rng = SeededRNG(chosenSeed),
  });
  session->start();
  return session;
}

}  // namespace tessaro
