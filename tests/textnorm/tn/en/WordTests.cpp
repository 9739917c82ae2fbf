/*
 * Checks the English word tagger, which reads single tokens mixing letters, digits and symbols by
 * naming each symbol and spelling the digits, and refuses plain words, capitals with digits and
 * text with blanks.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

TEST(WordTagger, ReadsWordsMixingLettersDigitsAndSymbols) {
  // Digits after letters or a percent are spelled one by one, while "#" with digits reads "number"
  // and a whole count unless a leading zero forces digit-by-digit; "#" before a letter is "hash".
  const std::vector<TaggerCase> cases{
      {"AT&T", "AT and T"},
      {"A+B", "A plus B"},
      {"100%", "one zero zero percent"},
      {"50/50", "five zero slash five zero"},
      {"x^2", "x circumflex two"},
      {"user_name", "user underscore name"},
      {"\u00A92024", "copyright two zero two four"},
      {"mp3", "mp three"},
      {"b2b", "b two b"},
      {"#1", "number one"},
      {"#1234", "number one thousand two hundred thirty four"},
      {"#007", "number zero zero seven"},
      {"#x1", "hash x one"},
      {"and/but", "and slash but"},
      {"\u00B0F", "degree F"},
      {"MP3", std::nullopt},
      {"B2B", std::nullopt},
      {"hello", std::nullopt},
      {"and/or", std::nullopt},
      {"AND/OR", std::nullopt},
      {"a b", std::nullopt},
      {"a\u00A0b", std::nullopt},
      {"!", std::nullopt},
      {"", std::nullopt},
  };
  // An empty input is refused rather than read as nothing.
  for (const TaggerCase& c : cases) EXPECT_EQ(en::word::parse(c.input), c.spoken) << c.input;
}
