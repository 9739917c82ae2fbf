#include "TessaroAudio/Shared/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(StringUtilsTest, TextDistanceCountsUserPerceivedCharacters) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"flaw", "lawn", 2},
      {"", "abc", 3},
      {"abc", "", 3},
      {"same", "same", 0},
      {"", "", 0},
      {"caf\xC3\xA9", "cafe\xCC\x81", 0},      // precomposed é vs e + combining acute
      {"cafe\xCC\x81", "cafe", 1},             // the mark makes a different character, counted once
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x91\x8D", 1},  // thumbs up with skin tone is one character
      {"kitten", "sitting", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringUtils::levenshteinDistance(std::string_view(c.a), std::string_view(c.b)), c.distance)
        << c.a << " / " << c.b;
}

TEST(StringUtilsTest, ArrayDistance) {
  const std::vector<int> a{1, 2, 3, 4};
  const std::vector<int> b{2, 3, 5};
  EXPECT_EQ(StringUtils::levenshteinDistance(a, b), 2u);
  EXPECT_EQ(StringUtils::levenshteinDistance(std::vector<std::string>{"new", "york"},
                                             std::vector<std::string>{"new", "york", "city"}),
            1u);
  EXPECT_EQ(StringUtils::levenshteinDistance(std::vector<int>{}, b), 3u);
}

}  // namespace
}  // namespace tessaro
