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

using Synthesizer = PocketTtsSynthesizer;

// Everything one streaming call generates with, taken from the store when
// the call is set up; the generation thread never touches the store.
struct StreamingGenerator {
  // Owned by the generator, so the generation thread reads models and constants from here and
  // never from the store.
  Synthesizer::KVPath path;
  PocketTtsVoiceData voiceData;
  std::vector<Synthesizer::TextChunk> chunks;
  // One generator, seeded once, is used for every chunk of the call rather than one per chunk.
  SeededRNG rng;
  float temperature = 0;
  PocketTtsLanguage language = PocketTtsLanguage::english;

  // Chunks run in order. The stop token is checked before each chunk and is also passed into frame
  // generation, so a stop can end a chunk early.
  void generate(const Synthesizer::FrameStream::Continuation& continuation, const std::stop_token& stop) {
    for (std::size_t i = 0; i < chunks.size() && !stop.stop_requested(); ++i) generateChunk(i, continuation, stop);
  }

  // For each chunk: normalize the chunk's text, tokenize it, embed the tokens, and prefill a fresh
  // cache holding the voice and this text. Frames are then generated up to the limit estimated
  // from the raw chunk text, not the normalized text, and the normalizer's framesAfterEos value is
  // passed along.
  void generateChunk(std::size_t i, const Synthesizer::FrameStream::Continuation& continuation,
                     const std::stop_token& stop) {
    const auto& log = pocketTtsSynthesizerLogger();
    const auto& chunk = chunks[i];
    const auto& constants = *path.constants;
    const auto chunkCount = int64_t(chunks.size());
    // One-based for the logs only: i = 0 of 3 chunks logs "1/3". Frames carry the zero-based i.
    const std::string number = std::to_string(i + 1);
    const Synthesizer::NormalizedText normalized =
        Synthesizer::normalizeText(chunk.text, chunk.isMidSentence, language);
    log.info("Stream chunk " + number + "/" + std::to_string(chunkCount) + ": '" + normalized.text + "'");
    // Empty normalized text skips the tokenizer and yields no tokens.
    const std::vector<int> tokens =
        normalized.text.empty() ? std::vector<int>{} : constants.tokenizer.encode(normalized.text);
    const auto embeddings = Synthesizer::embedTokens(tokens, constants);
    // The voice is prefilled again for every chunk here. There is no shared voice snapshot on this
    // path.
    Synthesizer::KVCacheState cache =
        Synthesizer::prefillKVCache(voiceData, embeddings, constants.bosBeforeVoice, *path.condModel,
                                    path.condLayerKeys, *path.condPrefillModel, path.condPrefillLayerKeys,
                                    path.useCondPrefill);
    Synthesizer::generateKVFrames(path, cache, rng, temperature, Synthesizer::estimateMaxFrames(chunk.text),
                                  normalized.framesAfterEos, log, "Stream chunk " + number, stop,
                                  [&](std::vector<float> samples, int step) {
                                    // Each frame carries its samples, its step, the zero-based
                                    // chunk index and the chunk count.
                                    continuation.yield(Synthesizer::AudioFrame{std::move(samples), step, int64_t(i),
                                                                               chunkCount, std::nullopt});
                                  });
  }
};

}  // namespace

// Looks the named voice up in the store, then delegates to the overload that takes voice data.
Synthesizer::FrameStream PocketTtsSynthesizer::synthesizeStreaming(const std::string& text, const std::string& voice,
                                                                   float temperature, std::optional<uint64_t> seed,
                                                                   int maxTokensPerChunk, PocketTtsLanguage language) {
  PocketTtsModelStore& store = requireModelStore();
  const auto voiceData = store.voiceData(voice);
  return synthesizeStreaming(text, *voiceData, temperature, seed, maxTokensPerChunk, language);
}

// On the aneState placement, a stateful session gets the whole text as one item and is finished at
// once. Otherwise the path, the chunks and the seed are prepared on the calling thread, so set-up
// errors throw here. Only generation runs inside the stream.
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
    // The frames are moved out of the session. holdOwner ties the session's lifetime to the
    // returned stream.
    FrameStream frames = std::move(session->frames);
    frames.holdOwner(std::move(session));
    return frames;
  }
  KVPath path = kvPath(store);
  auto chunks = chunkTextWithMetadata(text, path.constants->tokenizer, maxTokensPerChunk, language);
  const uint64_t chosenSeed = seed ? *seed : pocketTtsRandomSeed();
  // The voice data is copied into the generator, so the caller's object need not outlive the
  // stream.
  auto generator = std::make_shared<StreamingGenerator>(StreamingGenerator{
      .path = std::move(path),
      .voiceData = voiceData,
      .chunks = std::move(chunks),
      .rng = SeededRNG(chosenSeed),
      .temperature = temperature,
      .language = language,
  });
  // The lambda holds the shared generator by value, keeping it alive for as long as the stream's
  // work function exists.
  return FrameStream::run([generator](const FrameStream::Continuation& continuation, std::stop_token stop) {
    generator->generate(continuation, stop);
  });
}

}  // namespace tessaro
