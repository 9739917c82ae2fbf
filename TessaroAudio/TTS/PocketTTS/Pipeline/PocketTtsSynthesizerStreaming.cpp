// Streaming synthesis: on the key/value-cache placements set-up on the
// caller's thread and generation on the stream's own thread; on the stateful
// placement through a session.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsRandomSeed.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSession.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizerLog.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

namespace tessaro {
namespace {

namespace ml = platform::ml;
using Synthesizer = PocketTtsSynthesizer;

// Everything one streaming call generates with, taken from the store when
// the call is set up; the generation thread never touches the store.
struct StreamingGenerator {
  std::shared_ptr<const PocketTtsConstantsBundle> constants;
  PocketTtsVoiceData voiceData;
  std::vector<Synthesizer::TextChunk> chunks;
  PocketTtsModelStore::ModelPointer condModel;
  PocketTtsModelStore::ModelPointer condPrefillModel;
  bool useCondPrefill = false;
  PocketTtsModelStore::ModelPointer stepModel;
  PocketTtsModelStore::ModelPointer flowModel;
  PocketTtsModelStore::ModelPointer mimiModel;
  PocketTtsLayerKeys condLayerKeys;
  std::optional<PocketTtsLayerKeys> condPrefillLayerKeys;
  PocketTtsLayerKeys flowlmLayerKeys;
  PocketTtsMimiKeys mimiKeys;
  Synthesizer::MimiState mimiState;
  ml::MultiArray bosEmb;
  SeededRNG rng;
  int64_t chunkCount = 0;
  float temperature = 0;
  PocketTtsLanguage language = PocketTtsLanguage::english;

  void generate(const Synthesizer::FrameStream::Continuation& continuation, const std::stop_token& stop) {
    for (std::size_t i = 0; i < chunks.size() && !stop.stop_requested(); ++i) generateChunk(i, continuation, stop);
  }

  void generateChunk(std::size_t i, const Synthesizer::FrameStream::Continuation& continuation,
                     const std::stop_token& stop) {
    const auto& log = pocketTtsSynthesizerLogger();
    const auto& chunk = chunks[i];
    const std::string number = std::to_string(i + 1);
    const Synthesizer::NormalizedText normalized =
        Synthesizer::normalizeText(chunk.text, chunk.isMidSentence, language);
    log.info("Stream chunk " + number + "/" + std::to_string(chunkCount) + ": '" + normalized.text + "'");
    const std::vector<int> tokens =
        normalized.text.empty() ? std::vector<int>{} : constants->tokenizer.encode(normalized.text);
    const auto embeddings = Synthesizer::embedTokens(tokens, *constants);
    Synthesizer::KVCacheState cache =
        Synthesizer::prefillKVCache(voiceData, embeddings, constants->bosBeforeVoice, *condModel, condLayerKeys,
                                    *condPrefillModel, condPrefillLayerKeys, useCondPrefill);
    const int maxFrames = Synthesizer::estimateMaxFrames(chunk.text);
    ml::MultiArray sequence = flowlmLayerKeys.vCacheKeys ? Synthesizer::createSequenceFromLatent(constants->bosEmbedding)
                                                         : Synthesizer::createNaNSequence();
    std::optional<int> eosStep;
    for (int step = 0; step < maxFrames; ++step) {
      if (stop.stop_requested()) break;
      // The model is never handed a full cache: the chunk ends there, as at the end of its budget.
      const double position = cache.positions.empty() ? 0.0 : cache.positions[0].value(0);
      if (position >= PocketTtsConstants::kvCacheMaxLen) {
        log.warning("Stream chunk " + number + " stopped at step " + std::to_string(step) +
                    ": the key/value cache is full (" + std::to_string(PocketTtsConstants::kvCacheMaxLen) +
                    " positions)");
        break;
      }
      const auto result = Synthesizer::runFlowLMStep(sequence, bosEmb, cache, *stepModel, flowlmLayerKeys);
      if (!eosStep && result.eosLogit > PocketTtsConstants::eosThreshold) {
        eosStep = step;
        log.info("Stream chunk " + number + " EOS at step " + std::to_string(step));
      }
      if (eosStep && step >= *eosStep + normalized.framesAfterEos + PocketTtsConstants::extraFramesAfterDetection) break;
      const std::vector<float> latent = Synthesizer::flowDecode(result.transformerOut, temperature, *flowModel, rng);
      std::vector<float> samples = Synthesizer::runMimiDecoder(latent, mimiState, *mimiModel, mimiKeys);
      continuation.yield(Synthesizer::AudioFrame{std::move(samples), step, int64_t(i), chunkCount, std::nullopt});
      sequence = Synthesizer::createSequenceFromLatent(latent);
    }
  }
};

}  // namespace

Synthesizer::FrameStream PocketTtsSynthesizer::synthesizeStreaming(const std::string& text, const std::string& voice,
                                                                   float temperature, std::optional<uint64_t> seed,
                                                                   int maxTokensPerChunk, PocketTtsLanguage language) {
  PocketTtsModelStore& store = requireModelStore();
  const auto voiceData = store.voiceData(voice);
  return synthesizeStreaming(text, *voiceData, temperature, seed, maxTokensPerChunk, language);
}

Synthesizer::FrameStream PocketTtsSynthesizer::synthesizeStreaming(const std::string& text,
                                                                   const PocketTtsVoiceData& voiceData,
                                                                   float temperature, std::optional<uint64_t> seed,
                                                                   int maxTokensPerChunk, PocketTtsLanguage language) {
  PocketTtsModelStore& store = requireModelStore();
  pocketTtsSynthesizerLogger().info("PocketTTS streaming synthesis with custom voice: '" + text + "'");
  if (store.placement() == PocketTtsModelPlacement::aneState) {
    // The whole text is one item of a stateful session; the stream keeps the
    // session alive, and dropping it cancels the session.
    auto session = makeStateSession(voiceData, temperature, seed, language, maxTokensPerChunk);
    session->enqueue(text);
    session->finish();
    FrameStream frames = std::move(session->frames);
    frames.holdOwner(std::move(session));
    return frames;
  }
  KVPath path = kvPath(store);
  auto chunks = chunkTextWithMetadata(text, path.constants->tokenizer, maxTokensPerChunk, language);
  const uint64_t chosenSeed = seed ? *seed : pocketTtsRandomSeed();
  const auto chunkCount = int64_t(chunks.size());
  auto generator = std::make_shared<StreamingGenerator>(StreamingGenerator{
      .constants = std::move(path.constants),
      .voiceData = voiceData,
      .chunks = std::move(chunks),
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
      .mimiState = std::move(path.mimiState),
      .bosEmb = std::move(path.bosEmb),
      .rng = SeededRNG(chosenSeed),
      .chunkCount = chunkCount,
      .temperature = temperature,
      .language = language,
  });
  return FrameStream::run([generator](const FrameStream::Continuation& continuation, std::stop_token stop) {
    generator->generate(continuation, stop);
  });
}

}  // namespace tessaro
