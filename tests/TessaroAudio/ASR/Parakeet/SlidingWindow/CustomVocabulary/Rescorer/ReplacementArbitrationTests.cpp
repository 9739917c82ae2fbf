// Token ranges of spans, the evidence kept about a candidate, the arbitration
// between overlapping replacements and the rebuilt text.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaro;
using namespace tessaro::test;
using Word = VocabularyRescorer::WordTiming;
using Slice = VocabularyRescorer::IndexRange;
using Pending = VocabularyRescorer::PendingReplacement;
using Outcome = VocabularyRescorer::LegacyApplicationOutcome;

namespace {

// Builds a proposal whose candidate and result agree, with the similarity kept both on the
// candidate and on the proposal. The phrase and reason carry the id, so id 1 gives "phrase 1" and
// "reason 1", and an output can be traced to the proposal it came from.
Pending pending(std::vector<std::int64_t> span, float similarity, std::string replacement, std::int64_t id) {
  Pending p;
  p.candidateID = id;
  p.candidate.spanIndices = span;
  p.candidate.spanLength = static_cast<std::int64_t>(span.size());
  p.candidate.similarity = similarity;
  p.candidate.originalPhrase = "phrase " + std::to_string(id);
  p.candidate.vocabTerm = replacement;
  p.result.shouldReplace = true;
  p.result.comparisonWasPerformed = true;
  // The move comes after the copy into vocabTerm above; in the other order vocabTerm would receive
  // a moved-from string.
  p.result.replacement = std::move(replacement);
  p.result.originalScore = -2.0f;
  p.result.boostedVocabScore = -1.0f;
  p.result.reason = "reason " + std::to_string(id);
  p.similarity = similarity;
  return p;
}

// Lists the ids in the order the arbitration returned them, so the expectations check the ranking
// as well as membership; every proposal made by pending has an id, so the dereference holds.
std::vector<std::int64_t> idsOf(const std::vector<Pending>& accepted) {
  std::vector<std::int64_t> ids;
  for (const auto& p : accepted) ids.push_back(*p.candidateID);
  return ids;
}

// Word i lasts from 0.1·i to 0.1·(i+1) seconds and owns token range [i, i+1), so neighbouring
// words meet end to start and their ranges can be joined; "york" at index 2 gets 0.2–0.3 s and
// tokens {2, 3}.
std::vector<Word> wordsOf(std::vector<std::string> texts) {
  std::vector<Word> words;
  for (std::size_t i = 0; i < texts.size(); ++i)
    words.push_back({texts[i], 0.1 * static_cast<double>(i), 0.1 * static_cast<double>(i + 1),
                     Slice{static_cast<std::int64_t>(i), static_cast<std::int64_t>(i + 1)}});
  return words;
}

// A result whose comparison ran, with the same fixed scores either way; `replace` flips only the
// decision and the direction of the comparison in the reason, and a boost that is not finite
// leaves effectiveBoost empty.
VocabularyRescorer::CTCMatchResult comparedResult(bool replace, float boost = 3.0f) {
  VocabularyRescorer::CTCMatchResult result;
  result.shouldReplace = replace;
  result.comparisonWasPerformed = true;
  result.originalScore = -2.0f;
  result.boostedVocabScore = -1.0f;
  result.rawVocabularyCTCScore = -4.0f;
  result.rawOriginalCTCScore = -2.0f;
  if (std::isfinite(boost)) result.effectiveBoost = boost;
  result.replacement = "New York";
  result.reason = replace ? "CTC-vs-CTC (multi-word): 'New York'=-1.00 > 'new york'=-2.00"
                          : "CTC-vs-CTC (multi-word): 'New York'=-1.00 <= 'new york'=-2.00";
  return result;
}

}  // namespace

TEST(ReplacementArbitrationTests, TokenRangeJoinsFollowingRangesOfConsecutiveWords) {
  // Words a and b hold tokens 0–1 and 2, so they join; c starts at 4, leaving token 3 uncovered
  // between b and c; d has no range; the last index is 4.
  const std::vector<Word> words{{"a", 0, 0, Slice{0, 2}}, {"b", 0, 0, Slice{2, 3}}, {"c", 0, 0, Slice{4, 5}},
                                {"d", 0, 0, std::nullopt}, {"e", 0, 0, Slice{5, 6}}};
  const struct {
    std::vector<std::int64_t> indices;
    std::optional<Slice> expected;
  } cases[] = {
      {{0}, Slice{0, 2}},       {{0, 1}, Slice{0, 3}},   {{1, 2}, std::nullopt},  // a gap between the ranges
      {{0, 2}, std::nullopt},   // not consecutive
      {{3}, std::nullopt},      {{2, 3}, std::nullopt},  {{}, std::nullopt},      {{4, 5}, std::nullopt},
      {{-1}, std::nullopt},
  };
  // {4, 5} fails on index 5, one past the last word, and {-1} on a negative index.
  for (const auto& c : cases)
    EXPECT_EQ(VocabularyRescorer::tokenRange(c.indices, words), c.expected) << testing::PrintToString(c.indices);
}

// Ranking keys in order: similarity bucket, shorter span, higher similarity, then order of
// proposal; each pair below isolates one key.
TEST(ReplacementArbitrationTests, HigherBucketThenShorterSpanThenSimilarityWins) {
  // Two over one word: the higher similarity.
  EXPECT_EQ(idsOf(VocabularyRescorer::arbitratePendingReplacements(
                {pending({0}, 0.91f, "x", 0), pending({0}, 0.96f, "y", 1)}, {})),
            (std::vector<std::int64_t>{1}));
  // Same bucket (18): the one-word span beats the two-word span.
  EXPECT_EQ(idsOf(VocabularyRescorer::arbitratePendingReplacements(
                {pending({0, 1}, 0.90f, "x", 0), pending({1}, 0.91f, "y", 1)}, {})),
            (std::vector<std::int64_t>{1}));
  // A higher bucket wins whatever the span.
  EXPECT_EQ(idsOf(VocabularyRescorer::arbitratePendingReplacements(
                {pending({1}, 0.91f, "x", 0), pending({0, 1}, 0.93f, "y", 1)}, {})),
            (std::vector<std::int64_t>{1}));
  // Same bucket and span: the higher similarity; all equal: the order proposed.
  EXPECT_EQ(idsOf(VocabularyRescorer::arbitratePendingReplacements(
                {pending({2}, 0.91f, "x", 0), pending({2}, 0.92f, "y", 1)}, {})),
            (std::vector<std::int64_t>{1}));
  EXPECT_EQ(idsOf(VocabularyRescorer::arbitratePendingReplacements(
                {pending({2}, 0.8f, "x", 0), pending({2}, 0.8f, "y", 1)}, {})),
            (std::vector<std::int64_t>{0}));
  // Disjoint spans are all accepted, in ranking order; occupied words are never taken.
  EXPECT_EQ(idsOf(VocabularyRescorer::arbitratePendingReplacements(
                {pending({0}, 0.6f, "x", 0), pending({1}, 0.9f, "y", 1), pending({2, 3}, 0.7f, "z", 2)}, {})),
            (std::vector<std::int64_t>{1, 2, 0}));
  // The second argument marks word 2 as taken: proposal 1 covers it and is dropped despite its
  // higher similarity, leaving proposal 0 over the free word 0.
  EXPECT_EQ(idsOf(VocabularyRescorer::arbitratePendingReplacements(
                {pending({0}, 0.6f, "x", 0), pending({1, 2}, 0.9f, "y", 1)}, {2})),
            (std::vector<std::int64_t>{0}));
}

// The spans are disjoint, so both apply: a multi-word replacement goes on the span's first word
// and empties the rest, and empty words are left out of the rebuilt text, hence no double space in
// "in New York Tuesday".
TEST(ReplacementArbitrationTests, AppliedReplacementsRebuildTheText) {
  const auto rescorer = rescorerOf(vocabularyOf({termOf("New York")}));
  auto words = wordsOf({"in", "new", "york", "today"});
  std::set<std::int64_t> replaced;
  std::vector<VocabularyRescorer::RescoringResult> results;
  const auto output = rescorer.finalizeReplacements(
      {pending({3}, 0.6f, "Tuesday", 0), pending({1, 2}, 0.9f, "New York", 1)}, words, replaced, results, nullptr);
  EXPECT_EQ(output.text, "in New York Tuesday");
  EXPECT_EQ(words[1].word, "New York");
  EXPECT_EQ(words[2].word, "");
  // Every index of every applied span is marked, the emptied word 2 included.
  EXPECT_EQ(replaced, (std::set<std::int64_t>{1, 2, 3}));
  ASSERT_EQ(output.replacements.size(), 2u);
  // Replacements are reported in ranking order, so New York at 0.9 precedes Tuesday at 0.6 though
  // it was proposed second; the fields come from the proposal's phrase, scores, replacement and
  // reason.
  EXPECT_EQ(output.replacements[0],
            (VocabularyRescorer::RescoringResult{"phrase 1", -2.0f, "New York", -1.0f, true, "reason 1"}));
  EXPECT_EQ(output.replacements[1].replacementWord, "Tuesday");
  EXPECT_TRUE(output.wasModified);

  // With nothing to apply, the words are only rejoined with single spaces and no change is
  // reported.
  auto untouched = wordsOf({"in", "new", "york"});
  std::set<std::int64_t> none;
  std::vector<VocabularyRescorer::RescoringResult> noResults;
  EXPECT_EQ(rescorer.finalizeReplacements({}, untouched, none, noResults, nullptr),
            (VocabularyRescorer::RescoreOutput{"in new york", {}, false}));
}

// Each recorded candidate takes the next id from the collector, counting from 0, and its outcome
// is set from its comparison; the later reconciliation changes only candidates that passed.
TEST(ReplacementArbitrationTests, EvidenceRecordsEveryCandidateAndItsFate) {
  VocabularyRescorer::CandidateEvidenceCollector collector;
  collector.baseText = "In new york, today";
  collector.baseWords = {"In", "new", "york,", "today"};
  // Maps each base word to a byte range of the base text; the two-word candidate then starts at
  // byte 3, where "new" begins after "In ".
  collector.baseWordUTF8Ranges = VocabularyRescorer::alignBaseWordsToUTF8Ranges(collector.baseText, collector.baseWords);
  const auto words = wordsOf(collector.baseWords);

  VocabularyRescorer::CTCMatchCandidate candidate;
  candidate.origin = VocabularyRescorer::CandidateOrigin::termCentricMultiWord;
  candidate.originalPhrase = "new york,";
  candidate.vocabTerm = "New York";
  candidate.matchedAlias = "new yorke";
  candidate.similarity = 0.9f;
  candidate.spanLength = 2;
  candidate.spanIndices = {1, 2};
  // With one token per word, words 1 and 2 give tokens {1, 3}, the same as the word range.
  candidate.tokenRange = VocabularyRescorer::tokenRange(candidate.spanIndices, words);
  candidate.spanStartTime = 0.1;
  candidate.spanEndTime = 0.3;
  EXPECT_EQ(VocabularyRescorer::recordCandidateEvidence(candidate, comparedResult(true), &collector), 0);

  // Not consecutive: no word range and so no text range; times not finite are absent.
  auto scattered = candidate;
  scattered.spanIndices = {1, 3};
  scattered.spanStartTime = std::numeric_limits<double>::infinity();
  // A comparison that did not pass is recorded as rejected, while the finite end time is still
  // kept.
  EXPECT_EQ(VocabularyRescorer::recordCandidateEvidence(scattered, comparedResult(false), &collector), 1);
  // A boost that is not a number.
  EXPECT_EQ(VocabularyRescorer::recordCandidateEvidence(candidate, comparedResult(true, std::nanf("")), &collector), 2);
  // No comparison made.
  VocabularyRescorer::CTCMatchResult unavailable;
  unavailable.originalScore = -std::numeric_limits<float>::infinity();
  unavailable.reason = "No tokenizer available";
  // No comparison made and an infinite original score count as unavailable evidence; the result's
  // own reason is kept.
  EXPECT_EQ(VocabularyRescorer::recordCandidateEvidence(candidate, unavailable, &collector), 3);
  // Without a collector nothing is recorded and no id is returned, so the count stays at four.
  EXPECT_EQ(VocabularyRescorer::recordCandidateEvidence(candidate, unavailable, nullptr), std::nullopt);

  // A reference, so the checks after reconcileLegacyOutcomes see the updated outcomes.
  const auto& c = collector.candidates;
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].candidateID, 0);
  EXPECT_EQ(c[0].basePhrase, "new york,");
  EXPECT_EQ(c[0].canonicalTerm, "New York");
  EXPECT_EQ(c[0].matchedAlias, "new yorke");
  EXPECT_EQ(c[0].wordRange, (Slice{1, 3}));
  EXPECT_EQ(c[0].tokenRange, (Slice{1, 3}));
  EXPECT_EQ(c[0].baseTextUTF8Range, (VocabularyRescorer::Utf8Range{3, 11}));
  EXPECT_EQ(c[0].startTime, 0.1);
  EXPECT_EQ(c[0].effectiveBoost, 3.0f);
  EXPECT_TRUE(c[0].comparisonPassed);
  EXPECT_EQ(c[0].legacyOutcome, Outcome::applied);
  EXPECT_EQ(c[0].reason, comparedResult(true).reason);

  EXPECT_EQ(c[1].wordRange, (Slice{0, 0}));
  EXPECT_FALSE(c[1].baseTextUTF8Range);
  EXPECT_FALSE(c[1].startTime);
  EXPECT_EQ(c[1].endTime, 0.3);
  EXPECT_EQ(c[1].legacyOutcome, Outcome::rejectedByComparison);

  EXPECT_FALSE(c[2].effectiveBoost);
  // A passing comparison without a finite boost gets this fixed reason in place of the result's
  // own.
  EXPECT_EQ(c[2].reason, "CTC comparison passed: one or more finite diagnostic scores were unavailable");

  EXPECT_FALSE(c[3].comparisonPassed);
  EXPECT_EQ(c[3].legacyOutcome, Outcome::unavailableEvidence);
  EXPECT_EQ(c[3].reason, "No tokenizer available");

  // Only candidates that passed their comparison are reconciled.
  VocabularyRescorer::reconcileLegacyOutcomes(collector.candidates, {2});
  // Candidate 0 passed, but only id 2 was accepted, so 0 is marked superseded and 2 keeps applied.
  EXPECT_EQ(c[0].legacyOutcome, Outcome::supersededByOverlap);
  EXPECT_EQ(c[1].legacyOutcome, Outcome::rejectedByComparison);
  EXPECT_EQ(c[2].legacyOutcome, Outcome::applied);
  EXPECT_EQ(c[3].legacyOutcome, Outcome::unavailableEvidence);
}

// The word range comes from the indices alone, so it is present even where the span gets no byte
// range of the base text.
TEST(ReplacementArbitrationTests, SpanOffTheBaseTextHasNoTextRange) {
  VocabularyRescorer::CandidateEvidenceCollector collector;
  collector.baseText = "Ship it to new yorkshire";  // the words below do not cover the text
  collector.baseWords = {"new", "york"};
  collector.baseWordUTF8Ranges = VocabularyRescorer::alignBaseWordsToUTF8Ranges(collector.baseText, collector.baseWords);
  VocabularyRescorer::CTCMatchCandidate candidate;
  candidate.originalPhrase = "new york";
  candidate.spanLength = 2;
  candidate.spanIndices = {0, 1};
  VocabularyRescorer::recordCandidateEvidence(candidate, comparedResult(true), &collector);
  ASSERT_EQ(collector.candidates.size(), 1u);
  EXPECT_EQ(collector.candidates[0].wordRange, (Slice{0, 2}));
  EXPECT_FALSE(collector.candidates[0].baseTextUTF8Range);
}
