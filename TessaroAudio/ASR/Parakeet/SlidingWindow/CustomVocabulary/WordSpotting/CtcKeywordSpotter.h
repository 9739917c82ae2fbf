#pragma once
// Finds the terms of a custom vocabulary in recorded speech. The two CTC
// models (mel spectrogram, then the audio encoder with its CTC head) turn
// 16 kHz mono audio into per-frame log-probabilities, in 15-second passes
// overlapping by 2 seconds when the audio is longer than one pass; each
// term's tokens are then aligned against that matrix (CtcDPAlgorithm).
//
// A spotter is an immutable value: its copies share the model objects, keep
// no state between calls and may be used from any thread. The model path
// blocks the calling thread for its predictions, one after another.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcDPAlgorithm.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

class CtcKeywordSpotter {
public:
  // Frames × output symbols (the blank included) of natural-log probabilities.
  using LogProbs = CtcDPAlgorithm::LogProbs;

  static constexpr std::int64_t sampleRate = 16000;
  // The fixed audio length of one model pass (15 s).
  static constexpr std::int64_t maxModelSamples = 240000;
  static constexpr std::int64_t chunkOverlapSamples = 32000;

  struct CtcLogProbResult {
    LogProbs logProbs;
    double frameDuration = 0;       // seconds of audio per frame
    std::int64_t totalFrames = 0;
    std::int64_t audioSamplesUsed = 0;  // real samples behind the matrix
  };

  struct KeywordDetection {
    CustomVocabularyTerm term;
    float score = 0;
    std::int64_t totalFrames = 0;
    std::int64_t startFrame = 0;
    std::int64_t endFrame = 0;  // exclusive
    double startTime = 0;       // seconds: startFrame × frame duration
    double endTime = 0;
    bool operator==(const KeywordDetection&) const = default;
  };

  struct SpotKeywordsResult {
    std::vector<KeywordDetection> detections;
    LogProbs logProbs;
    double frameDuration = 0;
    std::int64_t totalFrames = 0;
  };

  // `blankId`: index of the CTC blank in the models' output (the number of
  // vocabulary entries, since the blank follows the last one).
  CtcKeywordSpotter(CtcModels models, std::int64_t blankId);

  std::int64_t blankId() const { return blankId_; }

  // Runs the models over the audio (16 kHz mono) and scans the vocabulary.
  // No samples: no model runs and the result is empty. Throws
  // ASRError.processingFailed for models whose outputs do not have the
  // expected names or shapes, and the runtime's errors unchanged; a failing
  // pass ends the call without a partial result.
  SpotKeywordsResult spotKeywordsWithLogProbs(std::span<const float> audioSamples,
                                              const CustomVocabularyContext& customVocabulary,
                                              std::optional<float> minScore = std::nullopt) const;

  // The vocabulary scan over a matrix the caller already has. Terms shorter
  // than the vocabulary's minTermLength (in user-perceived characters) and
  // terms without tokens are skipped; the threshold is -15 without a
  // minimum, else the minimum lowered by 1 per token beyond 3. Detections
  // are grouped by term in vocabulary order, each term's by start frame.
  SpotKeywordsResult spotKeywordsFromLogProbs(const LogProbs& logProbs, double frameDuration,
                                              const CustomVocabularyContext& customVocabulary,
                                              std::optional<float> minScore = std::nullopt) const;

  // The best alignment of the tokens inside frames [searchStartFrame,
  // searchEndFrame) (clamped to the matrix), with frames of the whole
  // matrix. −∞ at the clamped start when the window cannot hold the tokens.
  CtcDPAlgorithm::Detection ctcWordSpotConstrained(const LogProbs& logProbs,
                                                   std::span<const std::int64_t> keywordTokens,
                                                   std::int64_t searchStartFrame, std::int64_t searchEndFrame) const;

  // Per frame: divided by `temperature` unless it is exactly 1, then
  // normalised to log-probabilities; then, when `blankBias` is not 0 and the
  // blank lies inside the row, the blank's entry is lowered by it (no
  // renormalisation). An empty row stays empty.
  static LogProbs applyLogSoftmax(const LogProbs& rawLogits, std::int64_t blankId, float temperature,
                                  float blankBias);

  // The log-probabilities behind spotKeywordsWithLogProbs.
  CtcLogProbResult computeLogProbs(std::span<const float> audioSamples) const;

  static const AppLogger& logger();

private:
  // The detections of the vocabulary scan over a non-empty matrix.
  std::vector<KeywordDetection> scanVocabulary(const LogProbs& logProbs, double frameDuration,
                                               const CustomVocabularyContext& customVocabulary,
                                               std::optional<float> minScore) const;
  CtcLogProbResult computeLogProbsChunked(std::span<const float> audioSamples) const;
  CtcLogProbResult computeWithStagedModels(std::span<const float> audioSamples) const;
  platform::ml::MultiArray prepareAudioArray(std::span<const float> audioSamples) const;
  platform::ml::DictionaryFeatureProvider makeEncoderInput(const platform::ml::MultiArray& melFeatures,
                                                           std::int64_t melLength) const;
  LogProbs makeLogProbs(const platform::ml::MultiArray& output) const;

  CtcModels models_;
  std::int64_t blankId_;
  float temperature_ = ContextBiasingConstants::ctcTemperature;
  float blankBias_ = ContextBiasingConstants::blankBias;
};

}  // namespace tessaro
