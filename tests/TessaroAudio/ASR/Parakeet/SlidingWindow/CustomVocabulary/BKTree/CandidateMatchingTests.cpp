// Candidate terms for a transcript word: spans of one to four words, gluing,
// thresholds, ordering, and the BK-tree route.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaro;

namespace {

using Match = std::tuple<std::string, float, std::int64_t>;

// Tests findCandidateTermsForWord, which takes a transcript word, the words after it and a
// threshold, and returns (term, similarity, span length) matches. A rescorer either scans every
// term or goes through a BKTree with a distance cap, and several tests expect both routes to
// agree. The expected numbers fit one minus edit distance over length (1 - 1/7 for "tessaro"
// against "Tessare"). Results run by similarity, with the longer span first on a tie and
// vocabulary order after that. vocabularyOf passes the thresholds the loading tests expect as
// defaults.
CustomVocabularyContext vocabularyOf(std::vector<CustomVocabularyTerm> terms) {
  return CustomVocabularyContext(std::move(terms), 0.5f, -12.0f, 0.52f, 0.54f, 3);
}

std::vector<Match> simplified(const std::vector<VocabularyRescorer::CandidateMatch>& matches) {
  std::vector<Match> result;
  for (const auto& match : matches) result.emplace_back(match.term.text(), match.similarity, match.spanLength);
  return result;
}

// Built from the vocabulary alone, so matching scans every term.
VocabularyRescorer linear(std::vector<CustomVocabularyTerm> terms) { return VocabularyRescorer(vocabularyOf(std::move(terms))); }

// The tree is built before terms is moved into the context, so it indexes the full list;
// maxDistance caps the search radius.
VocabularyRescorer withTree(std::vector<CustomVocabularyTerm> terms, std::int64_t maxDistance = 3) {
  BKTree tree(terms);
  return VocabularyRescorer(vocabularyOf(std::move(terms)), true, std::move(tree), maxDistance);
}

// An empty word yields nothing on either route, even though the vocabulary holds an empty term.
TEST(CandidateMatchingTests, EmptyWordHasNoCandidates) {
  const std::vector<CustomVocabularyTerm> terms{CustomVocabularyTerm("a"), CustomVocabularyTerm("")};
  EXPECT_TRUE(linear(terms).findCandidateTermsForWord("", {"a"}, 0.0f).empty());
  EXPECT_TRUE(withTree(terms).findCandidateTermsForWord("", {"a"}, 0.0f).empty());
}

// "open" glued to "ai" is an exact hit for "OpenAI" at span 2, and "open" alone is exact for
// "Open". Both score 1.0, and the longer span is listed first.
TEST(CandidateMatchingTests, ExactTermAndGluedTermBothReachOneLongerSpanFirst) {
  const auto rescorer = linear({CustomVocabularyTerm("Open"), CustomVocabularyTerm("OpenAI")});
  EXPECT_EQ(simplified(rescorer.findCandidateTermsForWord("open", {"ai"}, 0.9f)),
            (std::vector<Match>{{"OpenAI", 1.0f, 2}, {"Open", 1.0f, 1}}));
}

// The second call lowers the threshold to 0.5 because the scaled score, 0.9 × 0.949 ≈ 0.854, would
// fail 0.9.
TEST(CandidateMatchingTests, GluedSpansCarryTheLengthFactor) {
  const auto rescorer = linear({CustomVocabularyTerm("Kubernetes")});
  // "kuber" + "netes" is the term itself: factor 1.
  EXPECT_EQ(simplified(rescorer.findCandidateTermsForWord("kuber", {"netes"}, 0.9f)),
            (std::vector<Match>{{"Kubernetes", 1.0f, 2}}));
  // "kube" + "netes" is one letter short: 0.9 × sqrt(9/10).
  const auto matches = rescorer.findCandidateTermsForWord("kube", {"netes"}, 0.5f);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_FLOAT_EQ(matches[0].similarity, 0.9f * std::sqrt(0.9f));
  EXPECT_EQ(matches[0].spanLength, 2);
}

// "ab" + "c" + "de" gives "abcde", only five characters, so no three-word glued span is formed,
// and threshold 1.0 rejects the inexact shorter glues. "ab" + "cd" + "ef" gives "abcdef", exact at
// span 3.
TEST(CandidateMatchingTests, ThreeGluedWordsNeedSixCharacters) {
  const auto rescorer = linear({CustomVocabularyTerm("abcde"), CustomVocabularyTerm("abcdef")});
  const auto short_ = simplified(rescorer.findCandidateTermsForWord("ab", {"c", "de"}, 1.0f));
  EXPECT_EQ(short_, (std::vector<Match>{}));
  const auto long_ = simplified(rescorer.findCandidateTermsForWord("ab", {"cd", "ef"}, 1.0f));
  EXPECT_EQ(long_, (std::vector<Match>{{"abcdef", 1.0f, 3}}));
  // An empty neighbour stops the glued spans.
  EXPECT_TRUE(rescorer.findCandidateTermsForWord("abc", {"", "def"}, 1.0f).empty());
}

// The expected spans show that the multi-word term is matched only by spans of two or more words,
// even at threshold 0, and never by spans longer than four words. The order 3, 4, 2 follows
// similarity: "one two three four" differs by 5 of 18 characters and "one two" by 6 of 13.
TEST(CandidateMatchingTests, MultiWordTermsArePhrasesOfUpToFourWords) {
  const auto rescorer = linear({CustomVocabularyTerm("one two three")});
  std::vector<std::int64_t> spans;
  for (const auto& match : rescorer.findCandidateTermsForWord("one", {"two"}, 0.0f)) spans.push_back(match.spanLength);
  EXPECT_EQ(spans, (std::vector<std::int64_t>{2}));
  spans.clear();
  for (const auto& match : rescorer.findCandidateTermsForWord("one", {"two", "three", "four", "five", "six"}, 0.0f))
    spans.push_back(match.spanLength);
  EXPECT_EQ(spans, (std::vector<std::int64_t>{3, 4, 2}));
  EXPECT_TRUE(rescorer.findCandidateTermsForWord("one", {}, 0.0f).empty());
}

TEST(CandidateMatchingTests, TermFloorOverridesTheCallersThreshold) {
  const CustomVocabularyTerm strict("Tessara", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.9f);
  const CustomVocabularyTerm lax("Tessare");
  // Both are 6/7 ≈ 0.857 from "tessaro".
  EXPECT_EQ(simplified(linear({strict, lax}).findCandidateTermsForWord("tessaro", {}, 0.5f)),
            (std::vector<Match>{{"Tessare", 1.0f - 1.0f / 7.0f, 1}}));
  EXPECT_EQ(simplified(withTree({strict, lax}).findCandidateTermsForWord("tessaro", {}, 0.5f)),
            (std::vector<Match>{{"Tessare", 1.0f - 1.0f / 7.0f, 1}}));
}

// Three ties at 2/3 come back in the order the terms were given.
TEST(CandidateMatchingTests, EqualMatchesKeepVocabularyOrder) {
  const auto rescorer = linear({CustomVocabularyTerm("cat"), CustomVocabularyTerm("bat"), CustomVocabularyTerm("hat")});
  EXPECT_EQ(simplified(rescorer.findCandidateTermsForWord("mat", {}, 0.5f)),
            (std::vector<Match>{{"cat", 1.0f - 1.0f / 3.0f, 1}, {"bat", 1.0f - 1.0f / 3.0f, 1}, {"hat", 1.0f - 1.0f / 3.0f, 1}}));
}

// The tree route finds "New York" through the two-word span, so the lowercased text it searches
// includes the space. Going by the expected results, the radius is (1 - search floor) × word
// length, truncated: a floor of 0.5 on "zebro" gives 2, which reaches "Zebra" at 0.8.
TEST(CandidateMatchingTests, TreeRouteSearchesTheLowerCasedTermTexts) {
  const std::vector<CustomVocabularyTerm> terms{CustomVocabularyTerm("Open"), CustomVocabularyTerm("OpenAI"),
                                                CustomVocabularyTerm("New York"), CustomVocabularyTerm("Zebra")};
  const auto rescorer = withTree(terms);
  EXPECT_EQ(simplified(rescorer.findCandidateTermsForWord("open", {"ai"}, 0.9f)),
            (std::vector<Match>{{"OpenAI", 1.0f, 2}, {"Open", 1.0f, 1}}));
  EXPECT_EQ(simplified(rescorer.findCandidateTermsForWord("new", {"york"}, 0.9f)),
            (std::vector<Match>{{"New York", 1.0f, 2}}));
  // Radius 0.1 × 5 characters truncates to 0: one letter off is not searched.
  EXPECT_TRUE(rescorer.findCandidateTermsForWord("zebro", {}, 0.9f).empty());
  // A lower search floor widens the radius; the threshold still applies.
  EXPECT_EQ(simplified(rescorer.findCandidateTermsForWord("zebro", {}, 0.8f, 0.5f)),
            (std::vector<Match>{{"Zebra", 0.8f, 1}}));
  // Without the tree, or with it switched off, the linear scan answers.
  EXPECT_EQ(simplified(linear(terms).findCandidateTermsForWord("zebro", {}, 0.8f)),
            (std::vector<Match>{{"Zebra", 0.8f, 1}}));
  // Passing false keeps the supplied tree unused, and the scan answers as in the linear case.
  const VocabularyRescorer off(vocabularyOf(terms), false, BKTree(terms));
  EXPECT_EQ(simplified(off.findCandidateTermsForWord("zebro", {}, 0.8f)), (std::vector<Match>{{"Zebra", 0.8f, 1}}));
}

TEST(CandidateMatchingTests, TreeRadiusIsCapped) {
  const auto rescorer = withTree({CustomVocabularyTerm("abcdefghij")}, 1);
  // 0.8 × 10 would be 8; the cap of 1 keeps two edits out of reach.
  EXPECT_TRUE(rescorer.findCandidateTermsForWord("abcdefghxx", {}, 0.2f).empty());
  // One substitution is within the cap of 1 and scores 1 - 1/10 = 0.9.
  EXPECT_EQ(simplified(rescorer.findCandidateTermsForWord("abcdefghix", {}, 0.2f)),
            (std::vector<Match>{{"abcdefghij", 0.9f, 1}}));
}

}  // namespace
