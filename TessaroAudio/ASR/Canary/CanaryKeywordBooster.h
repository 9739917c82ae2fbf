#pragma once
// Puts the terms of a custom vocabulary into a finished Canary transcript.
// The CTC keyword spotter listens for the terms in the same audio; each term
// spotted with enough confidence replaces the run of words that resembles it
// most, when that resemblance lies in [minSimilarity, maxSimilarity), or
// else, when allowed, is inserted where its time falls in the transcript.
//
// The transcript must be the text of exactly the audio given (16 kHz mono):
// insertion points are the term's time as a fraction of the whole audio.
//
// An immutable value: copies share the CTC models and the tokenizer, boost()
// keeps nothing between calls, and any thread may use it. boost() blocks the
// calling thread while the spotter runs the CTC models.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcKeywordSpotter.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcTokenizer.h"
#include "platform/core/Cancellation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class CanaryKeywordBooster {
public:
  struct Result {
    std::string text;
    // The text of every distinct term kept from the detections, sorted by
    // the code points of its canonical composed form.
    std::vector<std::string> detected;
    // The text of every term put into the transcript, in the order applied.
    std::vector<std::string> applied;
    bool operator==(const Result&) const = default;
  };

  // The CTC blank of the 110M model, and the similarity at and above which
  // load()'s booster leaves the words alone.
  static constexpr std::int64_t ctcBlankId = 1024;
  static constexpr float loadedMaxSimilarity = 0.97f;

  CanaryKeywordBooster(CtcKeywordSpotter spotter, std::shared_ptr<const CtcTokenizer> tokenizer, float minScore,
                       float minSimilarity, float maxSimilarity, bool insertOnMiss, float insertScoreFloor);

  // A booster over the 110M CTC model, fetched into its default folder when
  // missing, and its tokenizer. Throws the errors of CtcModels::downloadAndLoad
  // and CtcTokenizer::load unchanged.
  static CanaryKeywordBooster load(float minScore, float minSimilarity, bool insertOnMiss, float insertScoreFloor,
                                   const platform::CancellationToken& cancellation = {});

  // Spots the vocabulary's terms (those without CTC token ids get them from
  // the tokenizer) in the audio and applies the detections to the
  // transcript. Throws only the spotter's errors, without a partial result.
  Result boost(std::string_view transcript, std::span<const float> audioSamples,
               const CustomVocabularyContext& vocabulary) const;

  // The second half of boost(): the detections of audio of `sampleCount`
  // samples applied to the transcript. With no detection scoring at least
  // minScore the transcript comes back unchanged; otherwise the text is the
  // words (split at U+0020) joined by single spaces. Terms with more words go
  // first, then higher scores, then the order of their first detection.
  Result apply(std::string_view transcript, std::size_t sampleCount,
               const std::vector<CtcKeywordSpotter::KeywordDetection>& detections) const;

  // The vocabulary with CTC token ids (word boundary first) and the
  // lower-cased text on every term that had no ids.
  CustomVocabularyContext tokenized(const CustomVocabularyContext& vocabulary) const;

  // Lower-cased, without characters whose first code point is punctuation
  // (general categories Pc, Pd, Ps, Pe, Pi, Pf, Po); symbols stay.
  static std::string normalize(std::string_view text);

  const CtcKeywordSpotter& spotter() const { return spotter_; }
  float minScore() const { return minScore_; }
  float minSimilarity() const { return minSimilarity_; }
  float maxSimilarity() const { return maxSimilarity_; }
  bool insertOnMiss() const { return insertOnMiss_; }
  float insertScoreFloor() const { return insertScoreFloor_; }

private:
  CtcKeywordSpotter spotter_;
  std::shared_ptr<const CtcTokenizer> tokenizer_;
  float minScore_;
  float minSimilarity_;
  float maxSimilarity_;
  bool insertOnMiss_;
  float insertScoreFloor_;
};

}  // namespace tessaro
