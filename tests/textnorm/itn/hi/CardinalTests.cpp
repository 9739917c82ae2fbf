/*
 * Checks the Hindi cardinal pass and its helpers. Lookups give units, scale words and modifiers,
 * and words_to_number reads a run of them as one value or nothing. process rewrites each readable
 * run in running text as Devanagari digits. A closing mark is split off a word first, and text
 * that does not read stays as it was.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace cardinal = textnorm::itn::hi::cardinal;

namespace {

// Splits text with wordsOf and reads all its words as one number.
std::optional<std::int64_t> read(std::string_view text) { return cardinal::words_to_number(wordsOf(text)); }

}  // namespace

TEST(ItnHiCardinal, LooksUpLexiconScaleAndModifierWords) {
  // Variant spellings share a value: शुन्य is 0, पांचो is 5 and अठाहरवीं is 18. सौ is only a scale
  // word, and करोड without the nukta is no scale.
  EXPECT_EQ(cardinal::word_to_value("शून्य"), 0);
  EXPECT_EQ(cardinal::word_to_value("शुन्य"), 0);
  EXPECT_EQ(cardinal::word_to_value("पाँच"), 5);
  EXPECT_EQ(cardinal::word_to_value("पांचो"), 5);
  EXPECT_EQ(cardinal::word_to_value("अड़तीस"), 38);
  EXPECT_EQ(cardinal::word_to_value("अठाहरवीं"), 18);
  EXPECT_EQ(cardinal::word_to_value("निन्यानवें"), 99);
  EXPECT_EQ(cardinal::word_to_value("सौ"), std::nullopt);
  EXPECT_EQ(cardinal::word_to_value(""), std::nullopt);
  EXPECT_EQ(cardinal::scale_value("अरब"), 1'000'000'000);
  EXPECT_EQ(cardinal::scale_value("करोड़"), 10'000'000);
  EXPECT_EQ(cardinal::scale_value("करोड"), std::nullopt);
  EXPECT_EQ(cardinal::scale_value("लाख"), 100'000);
  EXPECT_EQ(cardinal::scale_value("हज़ार"), 1'000);
  EXPECT_EQ(cardinal::scale_value("हजार"), 1'000);
  EXPECT_EQ(cardinal::scale_value("सौ"), 100);
  EXPECT_TRUE(cardinal::is_hi_number_word("सौ"));
  EXPECT_TRUE(cardinal::is_hi_number_word("नौ"));
  EXPECT_FALSE(cardinal::is_hi_number_word("सवा"));
  for (std::string_view modifier : {"सवा", "साढ़े", "डेढ़", "ढाई", "पौन", "पौना", "पौने"}) {
    EXPECT_TRUE(cardinal::is_modifier(modifier)) << modifier;
  }
  EXPECT_FALSE(cardinal::is_modifier("दो"));
}

TEST(ItnHiCardinal, AccumulatesRunsOfNumberWords) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
      {"एक सौ पाँच", 105},
      {"सौ पाँच", 105},
      {"दो हज़ार तीन सौ चार", 2304},
      {"पाँच लाख", 500'000},
      {"दो करोड़ पचास लाख", 25'000'000},
      {"सात अरब", 7'000'000'000},
      {"दो तीन", std::nullopt},
      {"सवा लाख", 125'000},
      {"साढ़े तीन सौ", 350},
      {"डेढ़ हज़ार", 1'500},
      {"ढाई सौ", 250},
      {"पौने दो सौ", 175},
      {"साढ़े तीन", 3},
      {"सवा दो", 2},
      {"पौने दो", 2},
      {"ढाई दो", 3},
      {"सवा", std::nullopt},
      {"दो सवा", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(read(text), value) << text;
  // parse_compound_number alone gives nothing for सवा लाख, which words_to_number reads as 125000.
  EXPECT_EQ(cardinal::parse_compound_number(wordsOf("सवा लाख")), std::nullopt);
  // Gives the smallest scale word present, 100 here, or 1 when there is none, including for an
  // empty list.
  EXPECT_EQ(cardinal::find_lowest_scale(wordsOf("दो हज़ार तीन सौ")), 100);
  EXPECT_EQ(cardinal::find_lowest_scale(wordsOf("दो तीन")), 1);
  EXPECT_EQ(cardinal::find_lowest_scale({}), 1);
}

// Chains of scale words past the signed 64-bit range read as nothing and the
// pass copies them as they stand; a very long run reads without deep
// recursion.
TEST(ItnHiCardinal, GivesNothingPastSixtyThreeBits) {
  // Scale words after the largest add up; words before it multiply.
  EXPECT_EQ(read("निन्यानवे अरब अरब"), 100'000'000'000);
  EXPECT_EQ(read("एक अरब अरब अरब"), 3'000'000'000);
  // 99 × 100 × 1000 × 100000 = 990,000,000,000. A further करोड़ would make 9.9 × 10^18, above
  // INT64_MAX, so the next two lines read nothing.
  EXPECT_EQ(read("निन्यानवे सौ हज़ार लाख"), 990'000'000'000);
  EXPECT_EQ(read("निन्यानवे सौ हज़ार लाख करोड़"), std::nullopt);
  EXPECT_EQ(read("निन्यानवे सौ हज़ार लाख करोड़ अरब"), std::nullopt);
  // The pass takes the longest window that reads, then reads on.
  EXPECT_EQ(cardinal::process("निन्यानवे सौ हज़ार लाख करोड़ अरब"),
            cardinal::to_devanagari(990'000'000'000) + " " + cardinal::to_devanagari(10'000'000'000'000'000));
  std::string longRun = "सौ";
  for (int i = 0; i < 100'000; ++i) longRun += " सौ";
  // 100,001 copies of सौ, each adding 100, give 10,000,100.
  EXPECT_EQ(read(longRun), std::int64_t{100} * 100'001);
}

TEST(ItnHiCardinal, WritesDevanagariDigits) {
  EXPECT_EQ(cardinal::to_devanagari(0), "०");
  EXPECT_EQ(cardinal::to_devanagari(1'234'567'890), "१२३४५६७८९०");
  EXPECT_EQ(cardinal::to_devanagari(-42), "-४२");
  // INT64_MIN, whose magnitude no positive int64 holds, is written whole after its sign.
  EXPECT_EQ(cardinal::to_devanagari(INT64_MIN), "-९२२३३७२०३६८५४७७५८०८");
  EXPECT_EQ(cardinal::to_devanagari_str("2.25 m, x9"), "२.२५ m, x९");
  EXPECT_EQ(cardinal::to_devanagari_digit(7), "७");
  using Split = std::pair<std::string_view, std::string_view>;
  // Only one trailing mark is split off, so दो?! keeps its ?. A word made of a mark alone is not
  // split.
  EXPECT_EQ(cardinal::strip_trailing_punct("दो,"), (Split{"दो", ","}));
  EXPECT_EQ(cardinal::strip_trailing_punct("दो?!"), (Split{"दो?", "!"}));
  EXPECT_EQ(cardinal::strip_trailing_punct("दो"), (Split{"दो", ""}));
  EXPECT_EQ(cardinal::strip_trailing_punct("।"), (Split{"।", ""}));
  EXPECT_EQ(cardinal::strip_trailing_punct(""), (Split{"", ""}));
}

// A mark after a word ends its number: a spoken list stays a list of
// amounts, never their sum; a mark inside one word's run is no mark at all.
TEST(ItnHiCardinal, EndsANumberAtAMark) {
  const std::vector<PassCase> cases{
      {"एक सौ, दो सौ, तीन सौ", "१००, २००, ३००"},
      {"सौ, दो", "१००, २"},
      {"दो हज़ार, तीन सौ चार", "२०००, ३०४"},
      {"एक सौ; दो सौ", "१००; २००"},
      {"दो हज़ार तीन सौ चार,", "२३०४,"},
      {"एक सौ पाँच, और", "१०५, और"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(cardinal::process(c.in), c.out) << c.in;
}

TEST(ItnHiCardinal, RewritesEveryRunOfNumberWords) {
  // Runs of blanks shrink to one and outer blanks go, but blanks alone come back unchanged. ASCII
  // digits stay as they are, and दो करोड converts only दो.
  const std::vector<PassCase> cases{
      {"एक सौ पाँच", "१०५"},
      {"सौ", "१००"},
      {"हजार", "१०००"},
      {"हज़ार", "१०००"},
      {"दो तीन", "२ ३"},
      {"मेरे पास दो सौ किताबें", "मेरे पास २०० किताबें"},
      {"दो, तीन", "२, ३"},
      {"दो सौ.", "२००."},
      {"साढ़े तीन सौ", "३५०"},
      {"सवा", "सवा"},
      {"सवा लाख", "१२५०००"},
      {"साढ़े तीन", "३"},
      {"शून्य", "०"},
      {"दो करोड", "२ करोड"},
      {"एक  और   दो", "१ और २"},
      {"  दो  ", "२"},
      {"12 और १२", "12 और १२"},
      {"", ""},
      {"   ", "   "},
  };
  for (const PassCase& c : cases) EXPECT_EQ(cardinal::process(c.in), c.out) << c.in;
}

// The window: a run of 15 number words is read as one number, a 16th word
// starts the next.
TEST(ItnHiCardinal, ReadsAtMostFifteenWordsAsOneNumber) {
  std::string fifteen = "एक";
  for (int i = 0; i < 14; ++i) fifteen += " सौ";  // 1 + 14 × 100 under the first scale split
  const std::optional<std::int64_t> value = read(fifteen);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(cardinal::process(fifteen), cardinal::to_devanagari(*value));
  // A sixteenth word starts a new number, so a sixteenth सौ becomes its own १०० instead of adding
  // to the first.
  EXPECT_EQ(cardinal::process(fifteen + " दो"), cardinal::to_devanagari(*value) + " २");
  EXPECT_EQ(cardinal::process(fifteen + " सौ"), cardinal::to_devanagari(*value) + " १००");
}
