// The shortcuts of the term-centric pass: the similarity of normalised texts
// equals the rescorer's measure, and the reachability test never rules out a
// similarity that would have been enough.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/NormalizedSimilarity.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaro;

namespace {

// Normalised texts: mostly a few letters, sometimes digits, "'", "-", spaces or accented letters.
std::string randomNormalized(std::mt19937& random) {
  static const std::vector<std::string> pieces{"a", "e", "o", "r", "t", "n", "s", "k", "1", "'", "-", " ",
                                               "\u00E9", "\u00F6", "e\u0301", "\u00DF"};
  std::string text;
  const std::size_t length = random() % 12;
  for (std::size_t i = 0; i < length; ++i)
    text += pieces[random() % 16 < 13 ? random() % 8 : random() % pieces.size()];
  return VocabularyRescorer::normalizeForSimilarity(text);
}

}  // namespace

TEST(NormalizedSimilarityTests, EqualsTheRescorersMeasure) {
  std::mt19937 random(7);
  for (int i = 0; i < 4000; ++i) {
    const std::string a = randomNormalized(random), b = randomNormalized(random);
    EXPECT_EQ(normalizedSimilarity(a, b), VocabularyRescorer::stringSimilarity(a, b)) << "'" << a << "' '" << b << "'";
  }
  const std::string longText(300, 'a');
  EXPECT_EQ(normalizedSimilarity(longText, "aaa"), VocabularyRescorer::stringSimilarity(longText, "aaa"));
}

TEST(NormalizedSimilarityTests, ReachabilityNeverRulesOutAnAnswer) {
  std::mt19937 random(8);
  std::uniform_real_distribution<float> level(-0.1f, 1.0f);
  int ruledOut = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string a = randomNormalized(random), b = randomNormalized(random), c = randomNormalized(random);
    const std::string glued = a + c;
    const float above = level(random), atLeast = level(random);
    const auto countsA = CharacterCounts::of(a), countsB = CharacterCounts::of(b), countsC = CharacterCounts::of(c);
    for (const auto& [text, counts] : {std::pair{a, countsA}, std::pair{glued, countsA + countsC}}) {
      const float similarity = VocabularyRescorer::stringSimilarity(text, b);
      if (!similarityMayReach(counts, countsB, above, atLeast)) {
        ++ruledOut;
        EXPECT_TRUE(similarity <= above || similarity < atLeast) << "'" << text << "' '" << b << "' " << similarity;
      }
    }
  }
  EXPECT_GT(ruledOut, 5000);  // the test rules out often enough to matter
  // Texts beyond plain ASCII are never ruled out.
  EXPECT_TRUE(similarityMayReach(CharacterCounts::of("\u00E9t\u00E9"), CharacterCounts::of("abcdefghij"), 0.9f, 0.9f));
}

TEST(NormalizedSimilarityTests, CountsOfGluedTextsAreTheSums) {
  const auto glued = CharacterCounts::of("vel") + CharacterCounts::of("mo-ra 1");
  const auto whole = CharacterCounts::of("velmo-ra 1");
  EXPECT_EQ(glued.kinds, whole.kinds);
  EXPECT_EQ(glued.length, whole.length);
  EXPECT_TRUE(glued.counted);
  EXPECT_FALSE((CharacterCounts::of("a") + CharacterCounts::of("\u00E9")).counted);
}
