#pragma once
// The PocketTTS voice's operations. A type without fields: every operation is
// a static function, free of state apart from read-only tables built once,
// and callable from any thread at once.

#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsBundle.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsConstants.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsLanguage.h"
#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"
#include "platform/ml/MultiArray.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

class PocketTtsModelStore;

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
