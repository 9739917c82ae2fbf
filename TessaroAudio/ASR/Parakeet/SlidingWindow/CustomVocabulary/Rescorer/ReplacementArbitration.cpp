// What becomes of a proposed candidate: its CTC verdict, the evidence kept
// about it, the arbitration between accepted candidates that overlap, and the
// rewritten text.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

// Keeps a value only when it is present and finite, so NaN or infinite scores and times are
// recorded as absent.
template <typename T>
std::optional<T> finiteOrAbsent(std::optional<T> value) {
  if (value && std::isfinite(*value)) return value;
  return std::nullopt;
}

// Similarities within one 0.05 step rank equally, so the shorter span can win among them.
std::int64_t similarityBucket(float similarity) {
  // Rounds to the nearest 0.05 step, so 0.91 and 0.92 both give 18 and 0.93 gives 19. A NaN or
  // infinite similarity gets the lowest bucket and sorts last.
  const float steps = std::round(similarity / 0.05f);
  if (!std::isfinite(steps)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(steps);
}

}  // namespace

// Records evidence for every candidate, whatever its verdict. Only candidates with shouldReplace
// are queued, and each carries its evidence id so its final outcome can be reconciled.
void VocabularyRescorer::propose(CTCMatchCandidate candidate, float similarity, const PassContext& context,
                                 std::vector<PendingReplacement>& pending) const {
  // This must run first, because recordCandidateEvidence copies candidate.tokenRange and
  // evaluateCTCMatch receives the updated candidate.
  candidate.tokenRange = tokenRange(candidate.spanIndices, context.words);
  CTCMatchResult result =
      evaluateCTCMatch(candidate, context.logProbs, context.frameDuration, context.cbw, context.marginSeconds);
  const auto id = recordCandidateEvidence(candidate, result, context.evidence);
  if (result.shouldReplace) pending.push_back({id, std::move(candidate), std::move(result), similarity});
}

// Joins the words' token ranges into one. The result is absent for an index out of range, a gap
// between word indices, a word without a range, or ranges that do not abut. For example, words 3
// and 4 with tokens 10…14 and 14…17 give 10…17.
std::optional<VocabularyRescorer::IndexRange> VocabularyRescorer::tokenRange(
    const std::vector<std::int64_t>& wordIndices, const std::vector<WordTiming>& words) {
  const auto count = static_cast<std::int64_t>(words.size());
  if (wordIndices.empty()) return std::nullopt;
  for (std::int64_t index : wordIndices)
    if (index < 0 || index >= count) return std::nullopt;
  // running is a copy, so widening its upper bound leaves the word's own range untouched.
  std::optional<IndexRange> running = words[static_cast<std::size_t>(wordIndices.front())].tokenRange;
  if (!running) return std::nullopt;
  for (std::size_t i = 1; i < wordIndices.size(); ++i) {
    if (wordIndices[i] != wordIndices[i - 1] + 1) return std::nullopt;
    const auto& next = words[static_cast<std::size_t>(wordIndices[i])].tokenRange;
    if (!next || next->lower != running->upper) return std::nullopt;
    running->upper = next->upper;
  }
  return running;
}

// The id is the record's index in the collector's list. Without a collector nothing is recorded.
std::optional<std::int64_t> VocabularyRescorer::recordCandidateEvidence(const CTCMatchCandidate& candidate,
                                                                        const CTCMatchResult& result,
                                                                        CandidateEvidenceCollector* candidateEvidence) {
  if (!candidateEvidence) return std::nullopt;
  CandidateEvidence evidence;
  evidence.candidateID = static_cast<std::int64_t>(candidateEvidence->candidates.size());
  evidence.origin = candidate.origin;
  evidence.basePhrase = candidate.originalPhrase;
  evidence.canonicalTerm = candidate.vocabTerm;
  evidence.matchedAlias = candidate.matchedAlias;
  evidence.similarity = candidate.similarity;
  evidence.tokenRange = candidate.tokenRange;

  const auto& indices = candidate.spanIndices;
  // A word range is set only for strictly consecutive indices, so 5,6,7 gives lower 5 and upper 8.
  bool consecutive = !indices.empty();
  for (std::size_t i = 1; consecutive && i < indices.size(); ++i) consecutive = indices[i] == indices[i - 1] + 1;
  if (consecutive) evidence.wordRange = {indices.front(), indices.back() + 1};

  const auto& ranges = candidateEvidence->baseWordUTF8Ranges;
  // The UTF-8 range is kept only when every word in the range is aligned and the slice from the
  // first word's start to the last word's end normalises like the original phrase.
  if (!evidence.wordRange.empty() && evidence.wordRange.lower >= 0 &&
      evidence.wordRange.upper <= static_cast<std::int64_t>(ranges.size())) {
    const auto& first = ranges[static_cast<std::size_t>(evidence.wordRange.lower)];
    const auto& last = ranges[static_cast<std::size_t>(evidence.wordRange.upper - 1)];
    const bool allAligned = std::all_of(ranges.begin() + evidence.wordRange.lower,
                                        ranges.begin() + evidence.wordRange.upper,
                                        [](const auto& range) { return range.has_value(); });
    if (allAligned) {
      const auto slice = substring(candidateEvidence->baseText, static_cast<std::int64_t>(first->lower),
                                   static_cast<std::int64_t>(last->upper));
      if (slice && normalizeForSimilarity(*slice) == normalizeForSimilarity(candidate.originalPhrase))
        evidence.baseTextUTF8Range = Utf8Range{first->lower, last->upper};
    }
  }

  evidence.rawVocabularyCTCScore = finiteOrAbsent(result.rawVocabularyCTCScore);
  evidence.rawOriginalCTCScore = finiteOrAbsent(result.rawOriginalCTCScore);
  evidence.effectiveBoost = finiteOrAbsent(result.effectiveBoost);
  evidence.startTime = finiteOrAbsent(std::optional<double>(candidate.spanStartTime));
  evidence.endTime = finiteOrAbsent(std::optional<double>(candidate.spanEndTime));
  // The outcome set here is provisional: reconcileLegacyOutcomes may later turn applied into
  // supersededByOverlap.
  evidence.comparisonPassed = result.comparisonWasPerformed && result.shouldReplace;
  evidence.legacyOutcome = !result.comparisonWasPerformed ? LegacyApplicationOutcome::unavailableEvidence
                           : result.shouldReplace         ? LegacyApplicationOutcome::applied
                                                          : LegacyApplicationOutcome::rejectedByComparison;
  const bool allScores = evidence.rawVocabularyCTCScore && evidence.rawOriginalCTCScore && evidence.effectiveBoost;
  // When any score is absent or non-finite, the reason comes from nonNumericComparisonReason
  // instead of the verdict's own reason.
  evidence.reason = allScores ? result.reason
                              : nonNumericComparisonReason(result.reason, result.comparisonWasPerformed,
                                                           evidence.comparisonPassed);
  candidateEvidence->candidates.push_back(std::move(evidence));
  return candidateEvidence->candidates.back().candidateID;
}

// Ranks candidates by similarity bucket, higher first, then shorter span, then exact similarity,
// with stable_sort keeping proposal order on full ties. It then takes each candidate whose span
// touches no occupied word. For example, a 0.91 two-word span beats a 0.92 three-word span over
// the same word, because both fall in bucket 18.
std::vector<VocabularyRescorer::PendingReplacement> VocabularyRescorer::arbitratePendingReplacements(
    std::vector<PendingReplacement> pending, const std::set<std::int64_t>& occupiedIndices) {
  std::stable_sort(pending.begin(), pending.end(), [](const PendingReplacement& a, const PendingReplacement& b) {
    const std::int64_t bucketA = similarityBucket(a.similarity), bucketB = similarityBucket(b.similarity);
    if (bucketA != bucketB) return bucketA > bucketB;
    if (a.candidate.spanLength != b.candidate.spanLength) return a.candidate.spanLength < b.candidate.spanLength;
    return a.similarity > b.similarity;
  });
  // The set is copied so the caller's set is left alone; finalizeReplacements inserts the accepted
  // spans itself.
  std::set<std::int64_t> occupied = occupiedIndices;
  std::vector<PendingReplacement> accepted;
  for (auto& replacement : pending) {
    const auto& span = replacement.candidate.spanIndices;
    if (std::any_of(span.begin(), span.end(), [&](std::int64_t index) { return occupied.contains(index); })) continue;
    occupied.insert(span.begin(), span.end());
    accepted.push_back(std::move(replacement));
  }
  return accepted;
}

// Only candidates that passed the comparison are revisited, and those not applied lost to an
// overlap.
void VocabularyRescorer::reconcileLegacyOutcomes(std::vector<CandidateEvidence>& candidates,
                                                 const std::set<std::int64_t>& appliedCandidateIDs) {
  for (auto& candidate : candidates)
    if (candidate.comparisonPassed)
      candidate.legacyOutcome = appliedCandidateIDs.contains(candidate.candidateID)
                                    ? LegacyApplicationOutcome::applied
                                    : LegacyApplicationOutcome::supersededByOverlap;
}

// Spans already in replacedIndices block new candidates. replacedIndices and replacements are
// extended in place.
VocabularyRescorer::RescoreOutput VocabularyRescorer::finalizeReplacements(
    std::vector<PendingReplacement> pendingReplacements, std::vector<WordTiming>& modifiedWords,
    std::set<std::int64_t>& replacedIndices, std::vector<RescoringResult>& replacements,
    CandidateEvidenceCollector* candidateEvidence) const {
  std::set<std::int64_t> appliedIDs;
  const auto count = static_cast<std::int64_t>(modifiedWords.size());
  for (auto& accepted : arbitratePendingReplacements(std::move(pendingReplacements), replacedIndices)) {
    const auto& span = accepted.candidate.spanIndices;
    // The span's first word takes the whole replacement and the others are emptied, so they drop
    // out of the joined text. Indices outside modifiedWords are skipped but are still marked as
    // replaced.
    for (std::size_t i = 0; i < span.size(); ++i)
      if (span[i] >= 0 && span[i] < count)
        modifiedWords[static_cast<std::size_t>(span[i])].word = i == 0 ? accepted.result.replacement : std::string();
    replacedIndices.insert(span.begin(), span.end());
    replacements.push_back({accepted.candidate.originalPhrase, accepted.result.originalScore,
                            accepted.result.replacement, accepted.result.boostedVocabScore, true,
                            accepted.result.reason});
    if (accepted.candidateID) appliedIDs.insert(*accepted.candidateID);
  }
  if (candidateEvidence) reconcileLegacyOutcomes(candidateEvidence->candidates, appliedIDs);

  // Empty words, including those emptied above, are left out before joining.
  std::vector<std::string> kept;
  for (const auto& word : modifiedWords)
    if (!word.word.empty()) kept.push_back(word.word);
  std::string text = joinedWithSpaces(kept);
  if (debugMode_) {
    debug("Final: " + text);
    debug("Replacements: " + std::to_string(replacements.size()));
    debug(std::string(43, '='));
  }
  // modified is also true when the caller passed in replacements that were made before this call.
  const bool modified = !replacements.empty();
  return {std::move(text), replacements, modified};
}

}  // namespace tessaro
