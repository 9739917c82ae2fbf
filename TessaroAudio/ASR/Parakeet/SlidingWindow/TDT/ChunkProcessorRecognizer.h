#pragma once
// What the long-audio path needs of the recognizer that runs it: workers that
// decode one padded model window each, and the manager that turns the final
// tokens into text, timings and a confidence. The recognizer manager adapts
// itself to these; tests drive the chunk processor through scripted ones.

#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtHypothesis.h"
#include "TessaroAudio/Shared/Language.h"
#include "platform/core/Cancellation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

// One model window to decode and where it sits in the recording.
struct ChunkInferenceRequest {
  int64_t originalLength = 0;         // samples before the zero padding
  int64_t actualAudioFrames = 0;      // encoder frames that carry real audio
  int64_t contextFrameAdjustment = 0; // frames of left context the decoding skips
  bool isLastChunk = false;
  int64_t globalFrameOffset = 0;      // the window's frame 0 in the whole recording
  std::optional<Language> language;
  std::optional<int64_t> emitTokensAfterGlobalFrame;
  std::optional<int64_t> initialTimeIndexOverride;
};

struct ChunkInferenceResult {
  TdtHypothesis hypothesis;        // timestamps are frames of the whole recording
  int64_t encoderSequenceLength = 0;
};

// A recognizer that decodes one window at a time. Distinct workers may decode
// at the same time on different threads; one worker is never given two
// windows at once.
class ChunkWorker {
public:
  virtual ~ChunkWorker() = default;
  // `paddedSamples` holds exactly one model window. Throws the model's and
  // the decoder's errors and platform::CancellationError.
  virtual ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float> paddedSamples,
                                                             const ChunkInferenceRequest& request,
                                                             TdtDecoderState& decoderState,
                                                             const platform::CancellationToken& cancellation) = 0;
};

// The recognizer whose transcription is running. Worker 0 of the pool is the
// recognizer itself; further workers share its loaded models.
class ChunkRecognizer : public ChunkWorker {
public:
  // Facts of the loaded model set the chunk plan depends on.
  struct ModelFacts {
    bool loaded = false;
    bool isV3 = false;
    bool trimsTrailingSilence = false;  // the v3 and Japanese sets
    int64_t decoderLayers = 2;
  };

  virtual const ASRConfig& config() const = 0;
  virtual ModelFacts modelFacts() const = 0;
  virtual const TokenVocabulary& vocabulary() const = 0;

  // `count` − 1 further workers over the same loaded models, or an empty list
  // when no model set is loaded (the caller then decodes alone). The workers
  // live as long as the returned pointers.
  virtual std::vector<std::shared_ptr<ChunkWorker>> makeAdditionalWorkers(int64_t count) = 0;

  virtual std::string convertTokensToText(std::span<const int64_t> tokenIds) const = 0;
  virtual std::vector<TokenTiming> createTokenTimings(std::span<const int64_t> tokenIds,
                                                      std::span<const int64_t> timestamps,
                                                      std::span<const float> confidences,
                                                      std::span<const int64_t> tokenDurations) const = 0;
  virtual float calculateConfidence(int64_t tokenCount, bool isEmpty,
                                    std::span<const float> tokenConfidences) const = 0;
};

}  // namespace tessaro
