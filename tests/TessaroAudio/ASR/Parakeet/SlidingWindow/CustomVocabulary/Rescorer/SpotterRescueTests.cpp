// The spotter rescue: terms the keyword spotter finds in the matrix become
// candidates over the words heard at that moment.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerTestKit.h"

#include <gtest/gtest.h>

using namespace tessaro;
using namespace tessaro::test;
using Word = VocabularyRescorer::WordTiming;

namespace {

// Three words that together sound like the term, with a 0.05 s gap before "a"; used as the
// multi-word span under the detection.
const std::vector<TimedWord> orRoarA{{"or", 0.0, 0.2}, {"roar", 0.2, 0.45}, {"a", 0.5, 0.6}};

// Vocabularies of Aurora and `fillers` terms of three tokens the audio never
// spells (the spotter's bar for three tokens is the rescue's −10 itself).
CustomVocabularyContext auroraWith(std::size_t fillers, std::optional<float> minSimilarity = std::nullopt) {
  std::vector<CustomVocabularyTerm> terms{termOf("Aurora", {}, minSimilarity)};
  // Filler texts differ only by their last letter, "zzza", "zzzb" and so on; they serve to grow
  // the vocabulary.
  for (std::size_t i = 0; i < fillers; ++i)
    terms.emplace_back("zzz" + std::string(1, static_cast<char>('a' + i)), 10.0f, std::nullopt, std::nullopt,
                       std::vector<std::int64_t>{30, 29, 24});
  return vocabularyOf(std::move(terms));
}

// Joins the words with single spaces into the transcript, times them one piece per word and keeps
// only candidates of spotter-rescue origin, so candidates from the other passes do not count.
std::vector<VocabularyRescorer::CandidateEvidence> rescued(const VocabularyRescorer& rescorer,
                                                           const std::vector<TimedWord>& words,
                                                           const VocabularyRescorer::LogProbs& matrix) {
  std::string transcript;
  for (const auto& word : words) transcript += (transcript.empty() ? "" : " ") + word.word;
  std::vector<VocabularyRescorer::CandidateEvidence> found;
  for (auto& candidate :
       rescorer.ctcTokenEvaluateCandidates(transcript, timingsOf(words), matrix, kitFrame, 4.5f, 0.5, 0.5f).candidates)
    if (candidate.origin == VocabularyRescorer::CandidateOrigin::spotterRescue) found.push_back(candidate);
  return found;
}

}  // namespace

TEST(SpotterRescueTests, WordIndicesAreTheRunUnderTheDetectionOrTheNearestWord) {
  // Words a and b meet at 0.2 s; a gap runs from 0.4 to 0.6 s before c.
  const std::vector<Word> words{{"a", 0.0, 0.2, {}}, {"b", 0.2, 0.4, {}}, {"c", 0.6, 0.8, {}}, {"d", 0.8, 1.0, {}}};
  const struct {
    double start, end;
    std::vector<std::int64_t> expected;
  } cases[] = {
      {0.05, 0.3, {0, 1}},
      {0.2, 0.2, {}},          // empty detection
      {0.3, 0.1, {}},
      {0.4, 0.6, {1, 2}},      // touching ends count
      {0.45, 0.55, {1}},       // between words: midpoints 0.3 and 0.7 against 0.5, the earlier wins the tie
      {0.46, 0.56, {2}},
      {1.5, 2.0, {3}},
      {0.0, 1.0, {0, 1, 2, 3}},
  };
  // The detection 0.46–0.56 has midpoint 0.51, 0.19 from c's 0.7 and 0.21 from b's 0.3, so c is
  // chosen; 1.5–2.0 s lies past every word and falls back to the last, d.
  for (const auto& c : cases)
    EXPECT_EQ(VocabularyRescorer::wordIndices(words, c.start, c.end), c.expected) << c.start << "-" << c.end;
  // No words give no indices, even for a detection covering the whole second.
  EXPECT_EQ(VocabularyRescorer::wordIndices({}, 0.0, 1.0), std::vector<std::int64_t>{});
  // Times out of order: the run stops at the first gap.
  const std::vector<Word> shuffled{{"a", 0.0, 0.2, {}}, {"b", 5.0, 6.0, {}}, {"c", 0.1, 0.3, {}}};
  // Word c overlaps the detection but comes after b, which does not, so it is never reached.
  EXPECT_EQ(VocabularyRescorer::wordIndices(shuffled, 0.0, 0.5), (std::vector<std::int64_t>{0}));
}

TEST(SpotterRescueTests, RescueRunsForSmallVocabulariesOnly) {
  const auto matrix = spelled(framesSpelling("aurora", 2));
  // Aurora with nine fillers makes ten terms and the rescue runs; one more filler makes eleven and
  // it does not.
  EXPECT_EQ(rescued(rescorerOf(auroraWith(9)), orRoarA, matrix).size(), 1u);
  EXPECT_EQ(rescued(rescorerOf(auroraWith(10)), orRoarA, matrix).size(), 0u);
  VocabularyRescorer::Config off;
  off.spotterRescueEnabled = false;
  // Switching the rescue off in the configuration removes it even for Aurora alone.
  EXPECT_EQ(rescued(rescorerOf(auroraWith(0), off), orRoarA, matrix).size(), 0u);
  // Eleven terms: nothing proposes "or roar a", so the text stays.
  const auto output = rescorerOf(auroraWith(10)).ctcTokenRescore("or roar a", timingsOf(orRoarA), matrix, kitFrame,
                                                                 4.5f, 0.5, 0.5f);
  EXPECT_EQ(output.text, "or roar a");
}

TEST(SpotterRescueTests, SpansOfOneToFourWordsThatAreNotOnlyStopwords) {
  const auto matrix = spelled(framesSpelling("aurora", 2));  // Aurora over 0.0–0.8 s
  const auto rescorer = rescorerOf(auroraWith(0));
  const auto four = rescued(rescorer, {{"o", 0.0, 0.2}, {"ro", 0.2, 0.4}, {"ro", 0.4, 0.6}, {"ra", 0.6, 0.8}}, matrix);
  ASSERT_EQ(four.size(), 1u);
  // Four words under the detection give one candidate whose word range covers all four, 0 up to 4.
  EXPECT_EQ(four[0].wordRange, (VocabularyRescorer::IndexRange{0, 4}));
  // The same 0.0–0.8 s cut into five words finds nothing, as spans are at most four words long.
  EXPECT_EQ(rescued(rescorer, {{"o", 0.0, 0.16}, {"ro", 0.16, 0.32}, {"ro", 0.32, 0.48}, {"r", 0.48, 0.64},
                               {"ah", 0.64, 0.8}},
                    matrix)
                .size(),
            0u);
  // A span made only of stopwords is not proposed.
  EXPECT_EQ(rescued(rescorer, {{"the", 0.0, 0.4}, {"are", 0.4, 0.8}}, matrix).size(), 0u);
  EXPECT_EQ(rescued(rescorer, {{"our", 0.0, 0.8}}, matrix).size(), 0u);
  EXPECT_EQ(rescued(rescorer, {{"Aurora!", 0.0, 0.8}}, matrix).size(), 0u);
}

TEST(SpotterRescueTests, TermHeardTwiceOverTheSameWordsIsTriedOnce) {
  auto frames = framesSpelling("aurora", 2);
  const auto again = framesSpelling("aurora", 2);
  frames.insert(frames.end(), again.begin(), again.end());
  const auto matrix = spelled(frames);
  const auto rescorer = rescorerOf(auroraWith(0));
  // The matrix spells Aurora twice, and the spotter finds both at the rescue's −10 bar.
  ASSERT_EQ(rescorer.spotter().spotKeywordsFromLogProbs(matrix, kitFrame, rescorer.vocabulary(), -10.0f).detections.size(),
            2u);
  // One word lies under both detections, so term and word span repeat and only one candidate
  // results.
  EXPECT_EQ(rescued(rescorer, {{"borealis", 0.0, 2.0}}, matrix).size(), 1u);
  // Two words, one under each detection: both are tried.
  EXPECT_EQ(rescued(rescorer, {{"borealis", 0.0, 0.9}, {"aurore", 0.92, 2.0}}, matrix).size(), 2u);
}

TEST(SpotterRescueTests, SimilarityFloorsComeFromTheTermAndTheConfiguration) {
  const auto matrix = spelled(framesSpelling("aurora", 2));
  const std::vector<TimedWord> word{{"roar", 0.0, 0.8}};
  // The measured similarity of "roar" to "aurora" is below 0.5, so each floor of 0.5 below rules
  // it out while the default accepts it.
  const float similarity = VocabularyRescorer::stringSimilarity("roar", "aurora");
  ASSERT_LT(similarity, 0.5f);
  EXPECT_EQ(rescued(rescorerOf(auroraWith(0)), word, matrix).size(), 1u);
  EXPECT_EQ(rescued(rescorerOf(auroraWith(0, 0.5f)), word, matrix).size(), 0u);
  VocabularyRescorer::Config strict;
  strict.spotterRescueMinSimilarity = 0.5f;
  EXPECT_EQ(rescued(rescorerOf(auroraWith(0), strict), word, matrix).size(), 0u);
  // The one-word floor does not apply to longer spans, nor the other way round.
  EXPECT_EQ(rescued(rescorerOf(auroraWith(0), strict), orRoarA, matrix).size(), 1u);
  VocabularyRescorer::Config strictMulti;
  strictMulti.spotterRescueMultiWordMinSimilarity = 0.9f;
  // A multi-word floor of 0.9 removes the three-word span but leaves the single word, which only
  // the one-word floor judges.
  EXPECT_EQ(rescued(rescorerOf(auroraWith(0), strictMulti), orRoarA, matrix).size(), 0u);
  EXPECT_EQ(rescued(rescorerOf(auroraWith(0), strictMulti), word, matrix).size(), 1u);
}
