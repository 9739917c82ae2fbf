#pragma once
// The PocketTTS voice's operations. A type without fields: every operation is
// a static function, free of state apart from read-only tables built once,
// and callable from any thread at once.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AsyncStream.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsBundle.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsLayerKeys.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsMimiKeys.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceData.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/SeededRNG.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsConstants.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsLanguage.h"
#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

class PocketTtsModelStore;
class PocketTtsSession;

struct PocketTtsSynthesizer {
  PocketTtsSynthesizer() = delete;

  // Runs `operation` on this thread with `store` bound as the model store of
  // the synthesis entry points it calls, and returns what it returns; the
  // previous binding comes back when it returns or throws. The binding is this
  // thread's alone: work that synthesis hands to other threads is given what
  // it needs when it is set up. The store must outlive the call.
  template <typename Operation>
  static decltype(auto) withModelStore(PocketTtsModelStore& store, Operation&& operation) {
    const ModelStoreBinding binding(store);
    return std::forward<Operation>(operation)();
  }

  // The store bound on this thread. Throws PocketTTSError::processingFailed
  // ("PocketTtsSynthesizer requires a model store context.") when none is.
  static PocketTtsModelStore& requireModelStore();

  // One piece of text to generate in one run of the model.
  struct TextChunk {
    // Trimmed, not yet normalized.
    std::string text;
    // True when the chunk continues a sentence an earlier chunk began.
    bool isMidSentence = false;

    bool operator==(const TextChunk&) const = default;
  };

  struct NormalizedText {
    std::string text;
    // Frames generated after end of speech is detected, before the fixed extra ones.
    int framesAfterEos = PocketTtsConstants::longTextExtraFrames;
  };

  // Cuts a text into chunks of at most `maxTokens` tokens where it can: at
  // sentence ends, else at clause marks, else between words. Whole short
  // sentences are packed together; a chunk never mixes a sentence start with
  // the continuation of an earlier sentence. Never empty: the empty text is
  // one empty chunk. Only a single word over the budget, or a last word piece
  // that took a word from the piece before it, exceeds the budget.
  static std::vector<TextChunk> chunkTextWithMetadata(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                      int maxTokens = PocketTtsConstants::maxTokensPerChunk,
                                                      PocketTtsLanguage language = PocketTtsLanguage::english);

  // Sentences, ended by "!", "?" or a "." that is not an abbreviation's, an
  // initial's or a decimal point.
  static std::vector<std::string> splitSentences(std::string_view text, PocketTtsLanguage language);
  static std::vector<std::string> splitOversizedSentence(std::string_view sentence,
                                                         const SentencePieceTokenizer& tokenizer, int maxTokens);
  // Clauses ended by ",", ";" or ":", except a comma between two digits.
  static std::vector<std::string> splitAtClauseBoundaries(std::string_view text);
  static std::vector<std::string> splitAtWordBoundaries(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                        int maxTokens);

  // The text as the model reads it: quotes and white space cleaned; a
  // sentence start gets a capital and a final mark, and a text of fewer than
  // five words is padded with eight spaces and runs three frames on.
  static NormalizedText normalizeText(std::string_view text, bool isMidSentence,
                                      PocketTtsLanguage language = PocketTtsLanguage::english);

  // About a second per word plus two, at 12.5 frames a second.
  static int estimateMaxFrames(std::string_view text);

  // The embedding table's row for each id, embeddingDim values each. An id
  // outside the table is clamped into it with one warning per occurrence.
  static std::vector<std::vector<float>> embedTokens(std::span<const int> ids, const PocketTtsConstantsBundle& constants);

  // [1, 1, 32] float32 holding the first 32 values. Throws PocketTTSError
  // (processingFailed) for fewer than 32 values, or the runtime's error.
  static platform::ml::MultiArray createSequenceFromLatent(std::span<const float> latent);
  // [1, 1, 32] float32 of quiet NaNs (0x7FC00000).
  static platform::ml::MultiArray createNaNSequence();
  // [32] float32 holding the first 32 values; throws as createSequenceFromLatent.
  static platform::ml::MultiArray createBosEmbedding(std::span<const float> bosEmbedding);

  // ---- Key/value cache, conditioning prefill and the FlowLM step ----
  //
  // The transformer models keep no state: every call takes the caches and
  // write positions of all layers and returns them updated. A layer's cache
  // holds 512 positions of 16 heads × 64 values, either as one tensor
  // [2, 1, 512, 16, 64] (keys at index 0, values at 1: the joint layout) or
  // as two tensors [1, 512, 16, 64] (the split layout, used when the model's
  // keys name value-cache outputs).

  // Copying the value copies the tensor handles, not their contents.
  struct KVCacheState {
    // One per layer: the joint cache, or the key cache in the split layout.
    std::vector<platform::ml::MultiArray> caches;
    // The value caches; present only in the split layout.
    std::optional<std::vector<platform::ml::MultiArray>> vCaches;
    // One [1] tensor per layer: the number of positions written.
    std::vector<platform::ml::MultiArray> positions;
  };

  struct FlowLMStepResult {
    // The model's output itself, not a copy.
    platform::ml::MultiArray transformerOut;
    float eosLogit = 0;
  };

  // Zero caches at position 0.
  static KVCacheState emptyKVCacheState(int layers, bool splitKV);
  // The snapshot's keys and values at the start of zero caches, each layer at
  // its stored offset. Runs no model. Throws processingFailed for a layer
  // count other than `layers`, more than 512 positions, or a layer whose
  // value count is not 2048 per position.
  static KVCacheState kvCacheStateFromSnapshot(const PocketTtsVoiceCacheSnapshot& snapshot, int layers, bool splitKV);
  // A copy that shares no tensor with `state` (same shapes and element types).
  static KVCacheState cloneKVCacheState(const KVCacheState& state);

  // Writes `tokenCount` conditioning vectors (1024 floats each, back to back;
  // missing rows count as zeros) into the cache, up to 256 per model call.
  static void runCondPrefill(std::span<const float> flatConditioning, int tokenCount, KVCacheState& state,
                             const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys);

  // One autoregressive step on the input sequence; the joint-layout model
  // also takes `bosEmb`. The state's tensors become the model's outputs.
  static FlowLMStepResult runFlowLMStep(const platform::ml::MultiArray& sequence,
                                        const platform::ml::MultiArray& bosEmb, KVCacheState& state,
                                        const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys);

  // The cache a chunk's generation starts from: the voice (its snapshot, or
  // the BOS-before-voice vector and its audio prompt), then the chunk's text
  // embeddings; written in batches by `prefillModel` when `useFastPrefill`
  // is set and `prefillLayerKeys` are given, else one token per call of
  // `model`. Every input is checked before the first model call.
  static KVCacheState prefillKVCache(const PocketTtsVoiceData& voiceData,
                                     const std::vector<std::vector<float>>& textEmbeddings,
                                     const std::optional<std::vector<float>>& bosBeforeVoice,
                                     const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys,
                                     const platform::ml::Model& prefillModel,
                                     const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);

  // Writes a chunk's text embeddings (1024 floats each) into a cache that
  // already holds the voice: in batches by `prefillModel` when
  // `useFastPrefill` is set and `prefillLayerKeys` are given, else one token
  // per call of `model`. No tokens, no call.
  static void prefillText(const std::vector<std::vector<float>>& textEmbeddings, KVCacheState& state,
                          const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys,
                          const platform::ml::Model& prefillModel,
                          const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);

  // ---- Flow decoding ----

  // Draws 32 noise values of variance `temperature` from `rng` and has the
  // fused flow decoder turn them into the next latent (32 floats),
  // conditioned on the first 1024 values of the transformer output.
  static std::vector<float> flowDecode(const platform::ml::MultiArray& transformerOut, float temperature,
                                       const platform::ml::Model& model, SeededRNG& rng);

  // ---- Mimi decoding ----

  // The decoder's streaming state: each state input's current tensor, by the
  // input's name. Copying the value copies the handles.
  struct MimiState {
    std::map<std::string, platform::ml::MultiArray> tensors;
  };

  // Every state tensor from constants_bin/mimi_init_state/<name>.bin below
  // the language root; a missing file, or one whose size is not the tensor's
  // element count × 4 bytes, leaves that tensor zero.
  static MimiState loadMimiInitialState(const std::filesystem::path& languageRoot, const PocketTtsMimiKeys& mimiKeys);

  // One latent (at least 32 values) → 1920 samples; the state's tensors
  // become the model's state outputs.
  static std::vector<float> runMimiDecoder(std::span<const float> latent, MimiState& state,
                                           const platform::ml::Model& model, const PocketTtsMimiKeys& mimiKeys);

  // ---- Streaming synthesis ----

  // One 80 ms frame of output.
  struct AudioFrame {
    // 1920 mono samples at 24 kHz, as the decoder returned them.
    std::vector<float> samples;
    // The generation step within its chunk, from 0 in every chunk.
    int64_t frameIndex = 0;
    int64_t chunkIndex = 0;
    int64_t chunkCount = 0;
    // Set only by sessions.
    std::optional<int64_t> utteranceIndex;

    bool operator==(const AudioFrame&) const = default;
  };

  // Frames in generation order, chunk by chunk. The buffer has no bound: a
  // frame not yet read holds 1920 floats, 7.5 KB, so a reader that falls
  // behind costs that much per 80 ms of audio.
  using FrameStream = AsyncStream<AudioFrame>;

  // Checks that the bound store has everything the text needs, cuts the text
  // into chunks and returns the stream at once; the frames are generated on
  // the stream's own thread. Every set-up failure is thrown here, before any
  // thread starts. Without a seed one is drawn from the system's random
  // source. Reading a frame with a cancelled token, or dropping the stream,
  // stops generation after the model call in progress; that is not an error.
  // Generation errors end the stream after the frames made before them. On
  // the stateful placement the whole text is one item of a new session
  // (makeStateSession) and the stream is its `frames`, holding the session;
  // problems with the voice then end the stream instead of being thrown.
  static FrameStream synthesizeStreaming(const std::string& text, const std::string& voice,
                                         float temperature = PocketTtsConstants::temperature,
                                         std::optional<uint64_t> seed = std::nullopt,
                                         int maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                         PocketTtsLanguage language = PocketTtsLanguage::english);
  static FrameStream synthesizeStreaming(const std::string& text, const PocketTtsVoiceData& voiceData,
                                         float temperature = PocketTtsConstants::temperature,
                                         std::optional<uint64_t> seed = std::nullopt,
                                         int maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                         PocketTtsLanguage language = PocketTtsLanguage::english);

  // ---- Whole-text synthesis ----

  struct SynthesisResult {
    // A complete WAV file: 16-bit mono PCM at 24 kHz, peak-normalized.
    std::vector<uint8_t> audio;
    // The joined frames after the optional clean-up, not normalized.
    std::vector<float> samples;
    int64_t frameCount = 0;
  };

  // Runs the frame stream to its end and joins the frames; with `deEss`
  // removes rumble below 80 Hz and lowers the band above 6 kHz by 3 dB. A
  // cancelled `cancellation` stops reading and returns the audio received so
  // far. Throws the set-up and generation errors of synthesizeStreaming.
  static SynthesisResult synthesize(const std::string& text, const std::string& voice,
                                    float temperature = PocketTtsConstants::temperature,
                                    std::optional<uint64_t> seed = std::nullopt, bool deEss = true,
                                    int maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                    PocketTtsLanguage language = PocketTtsLanguage::english,
                                    const platform::CancellationToken& cancellation = {});
  static SynthesisResult synthesize(const std::string& text, const PocketTtsVoiceData& voiceData,
                                    float temperature = PocketTtsConstants::temperature,
                                    std::optional<uint64_t> seed = std::nullopt, bool deEss = true,
                                    int maxTokensPerChunk = PocketTtsConstants::maxTokensPerChunk,
                                    PocketTtsLanguage language = PocketTtsLanguage::english,
                                    const platform::CancellationToken& cancellation = {});

  // ---- Sessions ----

  // A started session on the key/value-cache placements: the voice is run
  // through the conditioning model once here (or taken from its cache
  // snapshot), and every text piece later starts from a copy of that cache.
  // Chunks are cut with a budget of 50 tokens. Every set-up failure is thrown
  // here; without a seed one is drawn from the system's random source.
  static std::shared_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voiceData,
                                                       float temperature = PocketTtsConstants::temperature,
                                                       std::optional<uint64_t> seed = std::nullopt,
                                                       PocketTtsLanguage language = PocketTtsLanguage::english);

  // A started session on the stateful placement: the voice becomes a
  // half-precision state snapshot when the session speaks its first chunk,
  // so errors about the voice end `frames` rather than this call. Throws the
  // set-up failures (no store, nothing loaded for the placement); without a
  // seed one is drawn from the system's random source.
  static std::shared_ptr<PocketTtsSession> makeStateSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                            std::optional<uint64_t> seed, PocketTtsLanguage language,
                                                            int maxTokensPerChunk);

  // What generation works with, taken from the store once per call: the
  // constants, the Mimi decoder with its keys and first state and the BOS
  // embedding on every placement; on the key/value-cache placements also the
  // models and the keys of their inputs and outputs, and the conditioning
  // prefill when the store has one (else the step stands in). On the
  // stateful placement the key/value-cache members stay empty.
  struct KVPath {
    std::shared_ptr<const PocketTtsConstantsBundle> constants;
    std::shared_ptr<platform::ml::Model> condModel;
    std::shared_ptr<platform::ml::Model> condPrefillModel;
    bool useCondPrefill = false;
    std::shared_ptr<platform::ml::Model> stepModel;
    std::shared_ptr<platform::ml::Model> flowModel;
    std::shared_ptr<platform::ml::Model> mimiModel;
    PocketTtsLayerKeys condLayerKeys;
    std::optional<PocketTtsLayerKeys> condPrefillLayerKeys;
    PocketTtsLayerKeys flowlmLayerKeys;
    PocketTtsMimiKeys mimiKeys;
    MimiState mimiState;
    platform::ml::MultiArray bosEmb;
  };
  static KVPath kvPath(PocketTtsModelStore& store);

  // Receives a chunk's decoded frame (1920 samples) and its step.
  using FrameSink = std::function<void(std::vector<float> samples, int step)>;
  // The frame loop of one chunk whose text is already in `cache`: FlowLM
  // steps from the BOS (or NaN) sequence, the end-of-speech rule with
  // `framesAfterEos`, flow and Mimi decoding (the path's Mimi state and `rng`
  // carry on), each frame handed to `emit`. Stops before a step once `stop` is
  // requested, and with a warning when the cache is full. Log lines begin
  // with `logName` ("Stream chunk 1").
  static void generateKVFrames(KVPath& path, KVCacheState& cache, SeededRNG& rng, float temperature, int maxFrames,
                               int framesAfterEos, const AppLogger& log, const std::string& logName,
                               const std::stop_token& stop, const FrameSink& emit);

private:
  class ModelStoreBinding {
  public:
    explicit ModelStoreBinding(PocketTtsModelStore& store);
    ~ModelStoreBinding();
    ModelStoreBinding(const ModelStoreBinding&) = delete;
    ModelStoreBinding& operator=(const ModelStoreBinding&) = delete;

  private:
    PocketTtsModelStore* previous_;
  };
};

}  // namespace tessaro
