/*
 * Checks MandarinToneSandhi::apply, which rewrites syllable tones in place. A table of syllable
 * runs is passed through it and compared tone by tone, and a second case confirms that only the
 * tone field changes.
 */
#include <gtest/gtest.h>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinToneSandhi.h"

namespace tessaro {
namespace {

using S = MandarinPinyinNormalizer::Syllable;

// Takes the syllables by value, so apply changes a local copy and only the resulting tones are
// returned.
std::vector<int> tonesAfter(std::vector<S> syllables) {
  MandarinToneSandhi::apply(syllables);
  std::vector<int> tones;
  for (const auto& s : syllables) tones.push_back(s.tone);
  return tones;
}

TEST(MandarinToneSandhiTest, BuYiAndThirdToneRules) {
  const struct {
    std::vector<S> in;
    std::vector<int> tones;
  } cases[] = {
      {{{"bu", 4}, {"shi", 4}}, {2, 4}},
      {{{"bu", 4}, {"dui", 4}, {"le", 5}}, {2, 4, 5}},
      {{{"bu", 4}, {"hao", 3}}, {4, 3}},
      {{{"yi", 1}, {"ge", 4}}, {2, 4}},
      {{{"yi", 1}, {"tian", 1}}, {4, 1}},
      {{{"yi", 1}, {"qi", 3}}, {4, 3}},
      {{{"yi", 1}, {"ge", 5}}, {1, 5}},
      {{{"yi", 1}, {"yi", 1}, {"ge", 4}}, {4, 2, 4}},
      {{{"ni", 3}, {"hao", 3}}, {2, 3}},
      {{{"a", 3}, {"b", 3}, {"c", 3}}, {2, 2, 3}},
      {{{"a", 3}, {"b", 3}, {"c", 1}, {"d", 3}, {"e", 3}}, {2, 3, 1, 2, 3}},
      {{{"yi", 1}, {"a", 3}, {"b", 3}}, {4, 2, 3}},
      {{{"Bu", 4}, {"shi", 4}}, {4, 4}},
      {{{"hao", 3}}, {3}},
      {{}, {}},
  };
  // Worked rows: yi before tone 4 becomes 2 and before tone 1 or 3 becomes 4. In yi yi ge, the
  // first yi precedes a tone-1 yi and becomes 4, while the second precedes ge and becomes 2.
  // Capitalized Bu matches no rule.
  for (const auto& c : cases) EXPECT_EQ(tonesAfter(c.in), c.tones);
}

TEST(MandarinToneSandhiTest, OnlyTonesChange) {
  // The flag on hao survives, and it does not keep ni (3 before a 3) from becoming 2.
  std::vector<S> syllables{{"bu", 4, true}, {"shi", 4}, {"ni", 3}, {"hao", 3, true}};
  MandarinToneSandhi::apply(syllables);
  EXPECT_EQ(syllables, (std::vector<S>{{"bu", 2, true}, {"shi", 4}, {"ni", 2}, {"hao", 3, true}}));
}

}  // namespace
}  // namespace tessaro
