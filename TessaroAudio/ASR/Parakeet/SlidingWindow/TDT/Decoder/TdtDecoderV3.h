#pragma once
// The greedy token-and-duration transducer decoder: turns the encoder output
// of one window into tokens. At each encoder frame the joint network names one
// token and how many frames to advance; blanks are skipped by their duration
// without running the prediction network, which runs only for accepted tokens.
// The caller's TdtDecoderState carries the network's memory, the last token
// and the advance past the window, so consecutive windows decode as one stream.
//
// One decoder and one state serve one decode at a time.

#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtHypothesis.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtModelInference.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Language.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>

namespace tessaro {

// One window of encoder output and where it sits in the recording.
struct TdtDecodeWindow {
  TdtDecodeWindow(platform::ml::MultiArray output, int64_t sequenceLength, int64_t audioFrames)
      : encoderOutput(std::move(output)), encoderSequenceLength(sequenceLength), actualAudioFrames(audioFrames) {}

  platform::ml::MultiArray encoderOutput;  // [1, hidden, time] or [1, time, hidden], float32
  int64_t encoderSequenceLength;           // frames the encoder reports as valid
  int64_t actualAudioFrames;               // frames that carry real audio
  int64_t contextFrameAdjustment = 0;      // start-frame correction when no override is given
  bool isLastChunk = false;                // flush the final frames, carry no advance
  int64_t globalFrameOffset = 0;           // the window's frame 0 in the whole recording
  std::optional<Language> language;        // a hint; absent means none
  const TokenVocabulary* vocabulary = nullptr;  // borrowed; for the language filter
  std::optional<int64_t> emitTokensAfterGlobalFrame;  // earlier tokens are decoded, not emitted
  std::optional<int64_t> initialTimeIndexOverride;    // start frame, replacing the computed one
};

class TdtDecoderV3 {
public:
  TdtDecoderV3(AppLogger logger, ASRConfig config, TdtModelInference modelInference = {})
      : logger_(std::move(logger)), config_(std::move(config)), modelInference_(std::move(modelInference)) {}

  // Decodes one window, reading and rewriting `decoderState`. Throws the
  // runtime's MLError for a failed prediction, ASRError.processingFailed for
  // malformed outputs ("Invalid decoder output", the joint messages, the
  // duration-bin error, the frame view's errors) and platform::CancellationError
  // when `cancellation` fires. A thrown call keeps the state's lastToken and
  // timeJump; its arrays may already reflect decoder steps of the call.
  TdtHypothesis decodeWithTimings(const TdtDecodeWindow& window, const platform::ml::Model& decoderModel,
                                  const platform::ml::Model& jointModel, TdtDecoderState& decoderState,
                                  const platform::CancellationToken& cancellation = {}) const;

  // Keeps a non-blank decision in the language's script: a token whose text
  // (without "▁") has a character outside it becomes the most likely top-K
  // candidate that fits, with that candidate's softmax probability.
  static void tokenLanguageFilter(int64_t& label, float& score, const std::optional<std::vector<int64_t>>& topKIds,
                                  const std::optional<std::vector<float>>& topKLogits,
                                  std::optional<Language> language, const TokenVocabulary* vocabulary,
                                  int64_t blankId);

  // For French: a token in englishBlocklistIds() becomes the most likely top-K
  // candidate that is neither blank nor blocklisted and is Latin text.
  static void applyEnglishBlocklist(int64_t& label, float& score, std::span<const int64_t> topKIds,
                                    std::span<const float> topKLogits, const TokenVocabulary& vocabulary,
                                    int64_t blankId);

  // The 44 ids of English words the French model tends to emit.
  static const std::unordered_set<int64_t>& englishBlocklistIds();

  const ASRConfig& config() const { return config_; }

private:
  AppLogger logger_;
  ASRConfig config_;
  TdtModelInference modelInference_;
};

}  // namespace tessaro
