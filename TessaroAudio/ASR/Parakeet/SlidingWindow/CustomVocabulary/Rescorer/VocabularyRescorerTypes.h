#pragma once
// The records of vocabulary rescoring: the word segmentation of a
// transcript's token timings, the candidates the passes propose with the
// verdict of their CTC comparison, the replacements that were applied, and
// the evidence kept about every candidate when a caller asks for it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct VocabularyRescoring {
  VocabularyRescoring() = delete;

  // A half-open range of indices (words or tokens).
  struct IndexRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    bool empty() const { return upper <= lower; }
    bool operator==(const IndexRange&) const = default;
  };

  // A half-open range of UTF-8 byte offsets.
  struct Utf8Range {
    std::size_t lower = 0;
    std::size_t upper = 0;
    bool operator==(const Utf8Range&) const = default;
  };

  // One word of the transcript as its token timings spell it.
  struct WordTiming {
    std::string word;
    double startTime = 0;  // seconds
    double endTime = 0;
    // Indices of the word's tokens in the token-timing list; absent when a
    // skipped token lies between two of its pieces.
    std::optional<IndexRange> tokenRange;
    bool operator==(const WordTiming&) const = default;
  };

  // One applied replacement.
  struct RescoringResult {
    std::string originalWord;  // the replaced words joined by single spaces
    float originalScore = 0;
    std::optional<std::string> replacementWord;
    std::optional<float> replacementScore;  // the term's boosted CTC score
    bool shouldReplace = false;
    std::string reason;
    bool operator==(const RescoringResult&) const = default;
  };

  struct RescoreOutput {
    std::string text;
    std::vector<RescoringResult> replacements;  // in the order they were applied
    bool wasModified = false;
    bool operator==(const RescoreOutput&) const = default;
  };

  // Which pass proposed a candidate.
  enum class CandidateOrigin { wordCentric, termCentricSingleWord, termCentricMultiWord, spotterRescue };
  // "wordCentric", "termCentricSingleWord", "termCentricMultiWord", "spotterRescue".
  static std::string_view rawValue(CandidateOrigin origin);

  // What became of a candidate.
  enum class LegacyApplicationOutcome { applied, rejectedByComparison, unavailableEvidence, supersededByOverlap };
  // "applied", "rejectedByComparison", "unavailableEvidence", "supersededByOverlap".
  static std::string_view rawValue(LegacyApplicationOutcome outcome);

  // What is known of one candidate of an evaluation run.
  struct CandidateEvidence {
    std::int64_t candidateID = 0;  // its position in the run's list
    CandidateOrigin origin = CandidateOrigin::termCentricSingleWord;
    std::string basePhrase;
    std::string canonicalTerm;
    std::optional<std::string> matchedAlias;
    float similarity = 0;
    // Each absent when missing or not finite.
    std::optional<float> rawVocabularyCTCScore;
    std::optional<float> rawOriginalCTCScore;
    std::optional<float> effectiveBoost;
    IndexRange wordRange;  // empty when the span's indices are not consecutive
    std::optional<IndexRange> tokenRange;
    std::optional<Utf8Range> baseTextUTF8Range;
    std::optional<double> startTime;
    std::optional<double> endTime;
    bool comparisonPassed = false;
    LegacyApplicationOutcome legacyOutcome = LegacyApplicationOutcome::unavailableEvidence;
    std::string reason;
    bool operator==(const CandidateEvidence&) const = default;
  };

  struct CandidateEvidenceOutput {
    std::string baseText;
    std::vector<std::string> baseWords;
    std::vector<CandidateEvidence> candidates;  // in the order they were proposed
    bool operator==(const CandidateEvidenceOutput&) const = default;
  };

  // A span of consecutive transcript words and the term that might replace it.
  struct CTCMatchCandidate {
    CandidateOrigin origin = CandidateOrigin::termCentricSingleWord;
    std::string originalPhrase;  // the span's words joined by single spaces
    std::string vocabTerm;
    std::optional<std::string> matchedAlias;
    std::vector<std::int64_t> vocabTokens;
    float similarity = 0;
    std::int64_t spanLength = 1;
    std::vector<std::int64_t> spanIndices;
    std::optional<IndexRange> tokenRange;
    double spanStartTime = 0;
    double spanEndTime = 0;
  };

  // The verdict of a candidate's CTC comparison.
  struct CTCMatchResult {
    bool shouldReplace = false;
    bool comparisonWasPerformed = false;
    float originalScore = 0;      // −∞ when not scored
    float boostedVocabScore = 0;  // without the boost when no comparison was made
    std::optional<float> rawVocabularyCTCScore;
    std::optional<float> rawOriginalCTCScore;
    std::optional<float> effectiveBoost;
    std::string replacement;
    std::string reason;
  };

  // A candidate whose comparison favoured the term.
  struct PendingReplacement {
    std::optional<std::int64_t> candidateID;  // absent when no evidence is recorded
    CTCMatchCandidate candidate;
    CTCMatchResult result;
    float similarity = 0;  // the ranking similarity the pass measured
  };

  // Evidence of one evaluation run, filled while the pass proposes.
  struct CandidateEvidenceCollector {
    std::string baseText;
    std::vector<std::string> baseWords;
    std::vector<std::optional<Utf8Range>> baseWordUTF8Ranges;
    std::vector<CandidateEvidence> candidates;
  };
};

}  // namespace tessaro
