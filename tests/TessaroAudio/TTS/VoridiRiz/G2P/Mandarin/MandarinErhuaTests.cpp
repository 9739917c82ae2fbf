/*
 * Tests MandarinErhua::merge, which rewrites a syllable list in place, folding an er that follows
 * a syllable into that syllable's erhua flag.
 */
#include <gtest/gtest.h>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinErhua.h"

namespace tessaro {
namespace {

using S = MandarinPinyinNormalizer::Syllable;

TEST(MandarinErhuaTest, FoldsErIntoThePreviousSyllable) {
  const struct {
    std::vector<S> in;
    std::vector<S> out;
  } cases[] = {
      {{{"hua", 1}, {"er", 2}}, {{"hua", 1, true}}},
      {{{"er", 2}, {"er", 4}}, {{"er", 2}, {"er", 4}}},
      {{{"hua", 1}, {"er", 2}, {"er", 3}}, {{"hua", 1, true}, {"er", 3}}},
      {{{"a", 1}, {"er", 5}, {"b", 2}, {"er", 5}}, {{"a", 1, true}, {"b", 2, true}}},
      {{{"er", 2}}, {{"er", 2}}},
      {{{"", 1}, {"er", 2}}, {{"", 1}, {"er", 2}}},
      {{}, {}},
      {{{"er", 2}, {"hua", 1}}, {{"er", 2}, {"hua", 1}}},
  };
  // er folds only into a preceding non-empty syllable that is not itself an er and has not already
  // absorbed one. The er's tone is discarded, and an er at the start stays as it is.
  for (const auto& c : cases) {
    std::vector<S> syllables = c.in;
    MandarinErhua::merge(syllables);
    EXPECT_EQ(syllables, c.out);
  }
}

}  // namespace
}  // namespace tessaro
