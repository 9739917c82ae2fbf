// Which spans the term-centric pass proposes for a term: phrases of several
// words, single words, words glued in twos and threes, with the thresholds,
// stopwords and skips that decide. The evidence of an evaluation run lists
// every proposal, whatever its CTC verdict.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerTestKit.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace tessaro;
using namespace tessaro::test;
using Origin = VocabularyRescorer::CandidateOrigin;

namespace {

// "origin:term:first word:word count:phrase" of every proposal.
std::vector<std::string> proposals(const CustomVocabularyContext& vocabulary, const std::string& transcript,
                                   float minSimilarity = 0.5f) {
  VocabularyRescorer::Config config;
  config.spotterRescueEnabled = false;
  const auto rescorer = rescorerOf(vocabulary, config);
  std::vector<std::string> words;
  std::istringstream in(transcript);
  for (std::string word; in >> word;) words.push_back(word);
  const auto evidence =
      rescorer.ctcTokenEvaluateCandidates(transcript, timingsOf(evenlyTimed(words, 0.3)),
                                          spelled(std::vector<std::int64_t>(40, kitBlank)), kitFrame, 4.5f, 0.5,
                                          minSimilarity);
  std::vector<std::string> found;
  for (const auto& candidate : evidence.candidates)
    found.push_back(std::string(VocabularyRescoring::rawValue(candidate.origin)) + ":" + candidate.canonicalTerm + ":" +
                    std::to_string(candidate.wordRange.lower) + ":" +
                    std::to_string(candidate.wordRange.upper - candidate.wordRange.lower) + ":" +
                    candidate.basePhrase);
  return found;
}

using Found = std::vector<std::string>;

}  // namespace

TEST(TermCentricRescoringTests, WordsSplitByTheRecognizerAreGlued) {
  // Two words for a seven-character term, never three.
  EXPECT_EQ(proposals(vocabularyOf({termOf("Velmora")}), "vel mora"),
            (Found{"termCentricSingleWord:Velmora:0:2:vel mora"}));
  EXPECT_EQ(proposals(vocabularyOf({termOf("Velmora")}), "vel mo ra"),
            (Found{"termCentricSingleWord:Velmora:0:2:vel mo", "termCentricSingleWord:Velmora:1:2:mo ra"}));
  // Eight characters: three words.
  EXPECT_EQ(proposals(vocabularyOf({termOf("Belmonte")}), "bel mon te"),
            (Found{"termCentricSingleWord:Belmonte:0:3:bel mon te", "termCentricSingleWord:Belmonte:1:2:mon te"}));
  // A three-character term is never glued; four characters are.
  EXPECT_EQ(proposals(vocabularyOf({termOf("Kai")}), "ka i"), Found{});
  EXPECT_EQ(proposals(vocabularyOf({termOf("Kaia")}), "ka ia"), (Found{"termCentricSingleWord:Kaia:0:2:ka ia"}));
  // A following word that is the term on its own is not glued to the one before.
  ASSERT_GE(VocabularyRescorer::stringSimilarity("velvelmora", "velmora"), 0.7f);
  EXPECT_EQ(proposals(vocabularyOf({termOf("Velmora")}), "vel velmora"), Found{});
}

TEST(TermCentricRescoringTests, StopwordsGuardSingleWordsAndRaiseGluedSpans) {
  ASSERT_NEAR(VocabularyRescorer::stringSimilarity("theoxan", "theoden"), 0.714f, 0.001f);
  ASSERT_NEAR(VocabularyRescorer::stringSimilarity("thioxan", "theoden"), 0.571f, 0.001f);
  EXPECT_EQ(proposals(vocabularyOf({termOf("Theoden")}), "the oxan"), Found{});
  EXPECT_EQ(proposals(vocabularyOf({termOf("Theoden")}), "thi oxan"),
            (Found{"termCentricSingleWord:Theoden:0:2:thi oxan"}));
  ASSERT_NEAR(VocabularyRescorer::stringSimilarity("theodan", "theoden"), 0.857f, 0.001f);
  EXPECT_EQ(proposals(vocabularyOf({termOf("Theoden")}), "the odan"),
            (Found{"termCentricSingleWord:Theoden:0:2:the odan"}));
  // "an" is never replaced, whatever its similarity; "ox" with the same similarity is.
  const auto ax = vocabularyOf({termOf("Ax", {}, 0.3f)}, 2);
  EXPECT_EQ(proposals(ax, "an"), Found{});
  EXPECT_EQ(proposals(ax, "ox"), (Found{"termCentricSingleWord:Ax:0:1:ox"}));
  // A short word against a long term needs 0.8: "cat" is far from it.
  EXPECT_EQ(proposals(vocabularyOf({termOf("Catalina", {}, 0.3f)}), "cat"), Found{});
  EXPECT_EQ(proposals(vocabularyOf({termOf("Catalina", {}, 0.3f)}), "catalan"),
            (Found{"termCentricSingleWord:Catalina:0:1:catalan"}));
}

TEST(TermCentricRescoringTests, PhrasesOfSeveralWordsMatchMultiWordForms) {
  EXPECT_EQ(proposals(vocabularyOf({termOf("New York")}), "in knew york"),
            (Found{"termCentricMultiWord:New York:1:2:knew york", "termCentricMultiWord:New York:0:3:in knew york"}));
  // An alias gives the form that matched.
  const auto vocabulary = vocabularyOf({termOf("Nueva York", {"new york"})});
  VocabularyRescorer::Config config;
  config.spotterRescueEnabled = false;
  const auto evidence = rescorerOf(vocabulary, config)
                            .ctcTokenEvaluateCandidates("knew york", timingsOf(evenlyTimed({"knew", "york"}, 0.3)),
                                                        spelled({kitBlank}), kitFrame, 4.5f, 0.5, 0.5f);
  ASSERT_FALSE(evidence.candidates.empty());
  EXPECT_EQ(evidence.candidates[0].matchedAlias, "new york");
  // Phrases need at least 0.55 even when the call asks less.
  EXPECT_EQ(proposals(vocabularyOf({termOf("New York")}), "nu yak", 0.3f), Found{});
}

TEST(TermCentricRescoringTests, WordsThatAlreadySpellATermAreLeftAlone) {
  // The term itself, and another term (or its alias), are never proposed.
  EXPECT_EQ(proposals(vocabularyOf({termOf("Aurora")}), "aurora"), Found{});
  EXPECT_EQ(proposals(vocabularyOf({termOf("Aurora"), termOf("Aurore")}), "aurore"), Found{});
  // An alias of another term is proposed for that term only.
  EXPECT_EQ(proposals(vocabularyOf({termOf("Aurora"), termOf("Borealis", {"aurore"})}), "aurore"),
            (Found{"termCentricSingleWord:Borealis:0:1:aurore"}));
  EXPECT_EQ(proposals(vocabularyOf({termOf("Aurora")}), "aurore"),
            (Found{"termCentricSingleWord:Aurora:0:1:aurore"}));
  // Too short, or without tokens: no candidate at all.
  EXPECT_EQ(proposals(vocabularyOf({termOf("Aurora")}, 7), "aurore"), Found{});
  EXPECT_EQ(proposals(vocabularyOf({CustomVocabularyTerm("Aurora")}), "aurore"), Found{});
  EXPECT_EQ(proposals(vocabularyOf({CustomVocabularyTerm("Aurora", 1.0f, std::nullopt, tokensOf("aurora"),
                                                         std::vector<std::int64_t>{})}),
                      "aurore"),
            Found{});
}

TEST(TermCentricRescoringTests, ShortcutsProposeWhatMeasuringEverythingProposes) {
  // A debugging rescorer measures every form; the plain one skips forms that
  // cannot reach a threshold. Both must propose the same candidates.
  std::mt19937 random(30);
  const std::vector<std::string> syllables{"ka", "ro", "ve", "mo", "ra", "the", "of", "an", "lu", "vi", "nex", "te"};
  auto word = [&](std::size_t parts) {
    std::string text;
    for (std::size_t i = 0; i < parts; ++i) text += syllables[random() % syllables.size()];
    return text;
  };
  VocabularyRescorer::Config config;
  config.spotterRescueEnabled = false;
  const auto matrix = spelled(std::vector<std::int64_t>(40, kitBlank));
  for (int round = 0; round < 40; ++round) {
    std::vector<CustomVocabularyTerm> terms;
    for (int t = 0; t < 6; ++t) {
      std::string text = word(2 + random() % 3);
      if (random() % 4 == 0) text += " " + word(1 + random() % 2);
      terms.push_back(termOf(text, {word(2 + random() % 2)}, random() % 3 == 0 ? std::optional(0.3f) : std::nullopt));
    }
    std::vector<std::string> words;
    std::string transcript;
    for (int w = 0; w < 12; ++w) {
      words.push_back(word(1 + random() % 2));
      transcript += (w ? " " : "") + words.back();
    }
    const auto timings = timingsOf(evenlyTimed(words, 0.1));
    const auto vocabulary = vocabularyOf(terms);
    CapturedLog quiet;
    const auto measured =
        rescorerOf(vocabulary, config, true).ctcTokenEvaluateCandidates(transcript, timings, matrix, kitFrame, 4.5f, 0.5, 0.5f);
    const auto skipped =
        rescorerOf(vocabulary, config).ctcTokenEvaluateCandidates(transcript, timings, matrix, kitFrame, 4.5f, 0.5, 0.5f);
    EXPECT_EQ(skipped, measured) << transcript;
  }
}
