// A term keeps what it is given, except a similarity floor outside 0…1 and
// the lower-cased text, which it derives.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tessaro::CustomVocabularyTerm;

namespace {

TEST(CustomVocabularyTermTests, SimilarityFloorIsClampedAndNaNBecomesZero) {
  const struct {
    float given;
    float stored;
  } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}, {0.0f, 0.0f}, {1.0f, 1.0f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {-INFINITY, 0.0f}, {INFINITY, 1.0f}};
  for (const auto& c : cases) {
    const CustomVocabularyTerm term("x", std::nullopt, std::nullopt, std::nullopt, std::nullopt, c.given);
    EXPECT_EQ(term.minSimilarity(), c.stored) << c.given;
  }
  EXPECT_EQ(CustomVocabularyTerm("x").minSimilarity(), std::nullopt);
}

TEST(CustomVocabularyTermTests, LowerCasedTextIsTheLocaleFreeFullMapping) {
  EXPECT_EQ(CustomVocabularyTerm("TessarO").textLowercased(), "tessaro");
  // Dotted capital I lower-cases to i with a combining dot, whatever the locale.
  EXPECT_EQ(CustomVocabularyTerm("\u0130stanbul").textLowercased(), "i\u0307stanbul");
  EXPECT_EQ(CustomVocabularyTerm("ÉCOLE").textLowercased(), "école");
  const CustomVocabularyTerm full("Aurora", 2.0f, std::vector<std::string>{"or roar a"},
                                  std::vector<std::int64_t>{1, 2}, std::vector<std::int64_t>{3}, 0.7f);
  EXPECT_EQ(full.text(), "Aurora");
  EXPECT_EQ(full.weight(), 2.0f);
  EXPECT_EQ(full.aliases(), (std::vector<std::string>{"or roar a"}));
  EXPECT_EQ(full.tokenIds(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(full.ctcTokenIds(), (std::vector<std::int64_t>{3}));
}

}  // namespace
