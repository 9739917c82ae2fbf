/*
 * Checks the Hindi cardinal reader against a writer of the test's own, and the whole route against
 * the grammar side. A table of every spelling the reader knows feeds a writer that picks a random
 * spelling for each value and builds arab, crore, lakh, thousand and hundred groups.
 * words_to_number must read each such text back to its value. A second round trip speaks
 * Devanagari texts with the grammar normalizer, then writes them back with the inverse route, and
 * the result must match the original text.
 */
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace cardinal = textnorm::itn::hi::cardinal;

namespace {

// Every spelling the reader knows, value by value, for a writer of our own.
const std::vector<std::pair<std::string_view, int>> kSpellings{
    {"शुन्य", 0}, {"शून्य", 0}, {"एक", 1}, {"दो", 2}, {"तीन", 3}, {"चार", 4}, {"पाँच", 5}, {"पांच", 5},
    {"पांचो", 5}, {"छः", 6}, {"छह", 6}, {"छे", 6}, {"सात", 7}, {"आठ", 8}, {"नौ", 9}, {"दस", 10},
    {"ग्यारह", 11}, {"बारह", 12}, {"तेरह", 13}, {"चौदह", 14}, {"पंडरह", 15}, {"पंदरह", 15}, {"पंद्रह", 15},
    {"पन्द्रह", 15}, {"सोलह", 16}, {"सत्रह", 17}, {"अठारह", 18}, {"अठाहर", 18}, {"अठाहरवीं", 18},
    {"उन्नीस", 19}, {"बीस", 20}, {"इक्कीस", 21}, {"बाईस", 22}, {"तेईस", 23}, {"चौबीस", 24}, {"पच्चीस", 25},
    {"छब्बीस", 26}, {"सत्ताईस", 27}, {"अट्ठाईस", 28}, {"उनतीस", 29}, {"तीस", 30}, {"इकतीस", 31},
    {"इकत्तीस", 31}, {"बत्तीस", 32}, {"तैंतीस", 33}, {"चौंतीस", 34}, {"पैंतिस", 35}, {"पैंतीस", 35},
    {"छतीस", 36}, {"छत्तीस", 36}, {"सैंतीस", 37}, {"अड़तीस", 38}, {"उनतालीस", 39}, {"चालीस", 40},
    {"इकतालीस", 41}, {"बयालीस", 42}, {"तैंतालीस", 43}, {"चौवालीस", 44}, {"पैंतालिस", 45}, {"पैंतालीस", 45},
    {"छियालीस", 46}, {"सैंतालीस", 47}, {"अड़तालीस", 48}, {"उनचास", 49}, {"पचास", 50}, {"इक्यावन", 51},
    {"बावन", 52}, {"तिरपन", 53}, {"तिरेपन", 53}, {"चौंवन", 54}, {"चौवन", 54}, {"पचपन", 55}, {"छप्पन", 56},
    {"सत्तावन", 57}, {"अट्ठावन", 58}, {"उनसठ", 59}, {"साठ", 60}, {"इकसठ", 61}, {"बासठ", 62}, {"तिरसठ", 63},
    {"चौंसठ", 64}, {"पैंसठ", 65}, {"छियासठ", 66}, {"सड़सठ", 67}, {"सरसठ", 67}, {"अड़सठ", 68}, {"उनहत्तर", 69},
    {"सत्तर", 70}, {"इकहत्तर", 71}, {"बहत्तर", 72}, {"तिहत्तर", 73}, {"चौहत्तर", 74}, {"पचहत्तर", 75},
    {"पिछत्तर", 75}, {"छिहत्तर", 76}, {"सतत्तर", 77}, {"अठत्तर", 78}, {"अठहत्तर", 78}, {"उनासी", 79},
    {"उन्नासी", 79}, {"अस्सी", 80}, {"इक्यासी", 81}, {"बयासी", 82}, {"तिरासी", 83}, {"चौरासी", 84},
    {"पचासी", 85}, {"पच्चासी", 85}, {"छियासी", 86}, {"सत्तासी", 87}, {"अठासी", 88}, {"नवासी", 89},
    {"नब्बे", 90}, {"इक्यानबे", 91}, {"इक्यानवे", 91}, {"बानवे", 92}, {"तिरानवे", 93}, {"चौरानवे", 94},
    {"पंचानवे", 95}, {"पिचानवे", 95}, {"छियानवे", 96}, {"सत्तानवे", 97}, {"अट्ठानवे", 98}, {"निन्यानवे", 99},
    {"निन्यानवें", 99},
};

// Gathers every spelling of the value from the table and picks one at random, so the same value is
// spoken in different ways across runs. Every caller asks for a value below 100.
std::string_view spelling(int value, std::mt19937_64& random) {
  std::vector<std::string_view> choices;
  for (const auto& [word, v] : kSpellings) {
    if (v == value) choices.push_back(word);
  }
  return choices[random() % choices.size()];
}

// Hindi number words for 0 <= n < 10^11: groups of arab, crore, lakh,
// thousand and hundred, each 1 to 99 spoken before its scale word.
std::string hindiWords(std::int64_t n, std::mt19937_64& random) {
  // Zero is spoken as one word with no group; the loop below would otherwise return an empty
  // string for it.
  if (n == 0) return std::string(spelling(0, random));
  struct Place {
    std::int64_t value;
    // How many of this place one group may hold: 1 to 99 before arab, crore, lakh and thousand,
    // but only 1 to 9 before सौ, since ten hundreds is the next place.
    std::int64_t below;
    // Two spellings of the scale word, one picked at random; only thousand has two different ones.
    std::array<std::string_view, 2> words;
  };
  const std::array<Place, 5> places{{
      {1'000'000'000, 100, {"अरब", "अरब"}},
      {10'000'000, 100, {"करोड़", "करोड़"}},
      {100'000, 100, {"लाख", "लाख"}},
      {1'000, 100, {"हज़ार", "हजार"}},
      {100, 10, {"सौ", "सौ"}},
  }};
  std::string out;
  const auto add = [&out](std::string_view word) {
    if (!out.empty()) out += ' ';
    out += word;
  };
  for (const Place& place : places) {
    // For example, n = 1'234'567 gives 12 lakh (1234567 / 100000 % 100), 34 thousand (1234 % 100)
    // and 5 hundred (12345 % 10), and then 67 from n % 100.
    const std::int64_t count = (n / place.value) % place.below;
    if (count == 0) continue;
    add(spelling(static_cast<int>(count), random));
    add(place.words[random() % 2]);
  }
  // The last two digits are spoken after the hundreds with no scale word, and a multiple of 100
  // ends at its scale word.
  if (n % 100 != 0) add(spelling(static_cast<int>(n % 100), random));
  return out;
}

void expectRoundTrip(std::int64_t n, std::mt19937_64& random) {
  const std::string spoken = hindiWords(n, random);
  const std::vector<std::string_view> words = textnorm::unicode::splitWhiteSpace(spoken);
  // Splits the spoken text on white space, as the route's helpers take it, and expects the exact
  // value back.
  EXPECT_EQ(cardinal::words_to_number(words), n) << spoken;
}

}  // namespace

TEST(ItnHiRoundTrip, ReadsBackTheWordsOfRandomValues) {
  // A fixed seed keeps the drawn values and spellings the same on every run.
  std::mt19937_64 random(52);
  for (int i = 0; i < 3000; ++i) {
    // Each length from 1 to 11 digits is equally likely, so short values come up as often as long
    // ones. limit is 10^digits, so every value stays below 10^11.
    const int digits = 1 + static_cast<int>(random() % 11);
    std::int64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    expectRoundTrip(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limit)), random);
  }
}

TEST(ItnHiRoundTrip, ReadsBackTheEdgesAndEverySpelling) {
  std::mt19937_64 random(7);
  // Zero, each scale value alone, and the largest value the writer handles, 99 in every group.
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{100}, std::int64_t{1'000}, std::int64_t{100'000},
                         std::int64_t{10'000'000}, std::int64_t{1'000'000'000}, std::int64_t{99'999'999'999}}) {
    expectRoundTrip(n, random);
  }
  // The count pins the table, so adding or dropping a spelling must change this number too.
  EXPECT_EQ(kSpellings.size(), 124u);
  // Each spelling read alone must give its value, including any that the random draws may miss.
  for (const auto& [word, value] : kSpellings) EXPECT_EQ(cardinal::word_to_value(word), value) << word;
}

// Written in Devanagari digits, spoken by the grammar route, and written
// again: the two sides agree on numbers, money, fractions, ordinals, dates
// and times, and a list of numbers comes back a list.
TEST(ItnHiRoundTrip, WrittenTextsComeBackFromTheirSpokenForm) {
  // Each text is spoken by the grammar route and read back by the Hindi route, and the spoken form
  // is streamed on failure.
  const char* const written[] = {
      "१५",
      "१५०",
      "१२५०",
      "३.१४",
      "₹५०",
      "₹५.५०",
      "३/४",
      "५वीं",
      "२०२४",
      "५ जनवरी, २०२४",
      "३:१५",
      "१००, २००, ३००",
      "₹५० और ₹६०",
      "२ ३ दिन",
  };
  for (const char* text : written) {
    const std::string spoken = textnorm::fst::hi::normalize(text);
    EXPECT_EQ(textnorm::lib::normalize_with_lang(spoken, "hi"), text) << spoken;
  }
}
