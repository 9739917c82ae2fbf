// The word-centric pass of a rescorer set to use its BK-tree: which spans the
// candidate search offers and which of them the pass proposes.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerTestKit.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tessaro;
using namespace tessaro::test;

namespace {

VocabularyRescorer treeRescorer(const CustomVocabularyContext& vocabulary, std::int64_t maxDistance = 3) {
  return VocabularyRescorer(CtcKeywordSpotter(CtcModels{}, kitBlank), vocabulary, kitTokenizer(),
                            VocabularyRescorer::Config{}, false, true, BKTree(vocabulary.terms()), maxDistance);
}

// "term:first word:word count:phrase" of every proposal.
std::vector<std::string> proposals(const VocabularyRescorer& rescorer, const std::string& transcript) {
  std::vector<std::string> words;
  std::istringstream in(transcript);
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<std::string> found;
  for (const auto& candidate :
       rescorer
           .ctcTokenEvaluateCandidates(transcript, timingsOf(evenlyTimed(words, 0.3)),
                                       spelled(std::vector<std::int64_t>(40, kitBlank)), kitFrame, 4.5f, 0.5, 0.5f)
           .candidates) {
    EXPECT_EQ(candidate.origin, VocabularyRescorer::CandidateOrigin::wordCentric);
    EXPECT_FALSE(candidate.matchedAlias);
    found.push_back(candidate.canonicalTerm + ":" + std::to_string(candidate.wordRange.lower) + ":" +
                    std::to_string(candidate.wordRange.upper - candidate.wordRange.lower) + ":" +
                    candidate.basePhrase);
  }
  return found;
}

using Found = std::vector<std::string>;

}  // namespace

TEST(WordCentricRescoringTests, WordsAloneAndWithTheirNeighbours) {
  const auto velmora = treeRescorer(vocabularyOf({termOf("Velmora")}));
  // Every match is tried: the glued and the spaced spelling of one span both match.
  EXPECT_EQ(proposals(velmora, "the vel mora"), (Found{"Velmora:1:2:vel mora", "Velmora:1:2:vel mora"}));
  // A word of punctuation alone is neither searched nor glued to, and it cuts the neighbours.
  EXPECT_EQ(proposals(velmora, "vel , mora"), Found{});
  // The last word is searched alone.
  EXPECT_EQ(proposals(velmora, "qqqqqq velmoro"), (Found{"Velmora:1:1:velmoro"}));
  // A word that spells the term is never proposed for it, nor one that spells another term.
  EXPECT_EQ(proposals(velmora, "velmora"), Found{});
  EXPECT_EQ(proposals(treeRescorer(vocabularyOf({termOf("Velmora"), termOf("Velmore")})), "velmore"), Found{});
}

TEST(WordCentricRescoringTests, StopwordsAndSpanFloors) {
  const auto thee = treeRescorer(vocabularyOf({termOf("Thee")}));
  EXPECT_EQ(proposals(thee, "the"), Found{});
  EXPECT_EQ(proposals(thee, "thes"), (Found{"Thee:0:1:thes"}));
  // Glued with "of", a span needs 0.85.
  const auto ofmora = treeRescorer(vocabularyOf({termOf("Ofmora")}));
  ASSERT_NEAR(VocabularyRescorer::stringSimilarity("ofmara", "ofmora"), 0.833f, 0.001f);
  EXPECT_EQ(proposals(ofmora, "of mara"), Found{});
  EXPECT_EQ(proposals(ofmora, "of mora"), (Found{"Ofmora:0:2:of mora", "Ofmora:0:2:of mora"}));
  EXPECT_EQ(proposals(ofmora, "uf mara"), (Found{"Ofmora:0:2:uf mara", "Ofmora:0:2:uf mara"}));
  // The search offers a two-word span at 0.5 for a term that asks 0.5; the pass wants 0.55.
  const auto lenient = treeRescorer(vocabularyOf({termOf("Ofmora", {}, 0.5f)}));
  const auto offered = lenient.findCandidateTermsForWord("uf", {"mxrx"}, 0.5f, 0.5f);
  ASSERT_EQ(offered.size(), 1u);
  ASSERT_EQ(offered[0].spanLength, 2);
  ASSERT_FLOAT_EQ(offered[0].similarity, 0.5f);
  EXPECT_EQ(proposals(lenient, "uf mxrx"), Found{});
}

TEST(WordCentricRescoringTests, ATermsOwnFloorWidensTheSearchForEveryWord) {
  const auto vocabulary = vocabularyOf({termOf("Aurora", {}, 0.3f), termOf("Velmora")});
  ASSERT_NEAR(VocabularyRescorer::stringSimilarity("auqqqq", "aurora"), 0.333f, 0.001f);
  ASSERT_NEAR(VocabularyRescorer::stringSimilarity("velqqqq", "velmora"), 0.429f, 0.001f);
  EXPECT_EQ(proposals(treeRescorer(vocabulary, 10), "auqqqq velqqqq"), (Found{"Aurora:0:1:auqqqq"}));
  // The tree's radius still bounds the search.
  EXPECT_EQ(proposals(treeRescorer(vocabulary, 3), "auqqqq velqqqq"), Found{});
}

TEST(WordCentricRescoringTests, TermsTooShortOrWithoutTokensAreNotProposed) {
  EXPECT_EQ(proposals(treeRescorer(vocabularyOf({termOf("Velmora")}, 8)), "velmoro"), Found{});
  EXPECT_EQ(proposals(treeRescorer(vocabularyOf({CustomVocabularyTerm("Velmora")})), "velmoro"), Found{});
}

TEST(WordCentricRescoringTests, ReplacesWhereTheAudioSpellsTheTerm) {
  const auto rescorer = treeRescorer(vocabularyOf({termOf("Aurora")}));
  const auto output = rescorer.ctcTokenRescore("Aurore borealis", timingsOf({{"Aurore", 0.0, 0.8}, {"borealis", 0.8, 1.0}}),
                                               spelled(framesSpelling("aurora", 2)), kitFrame, 4.5f, 0.5, 0.5f);
  EXPECT_EQ(output.text, "Aurora borealis");
  ASSERT_EQ(output.replacements.size(), 1u);
  EXPECT_EQ(output.replacements[0].originalWord, "Aurore");
}
