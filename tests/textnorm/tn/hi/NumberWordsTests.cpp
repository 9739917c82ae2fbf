/*
 * Checks hi::number_to_words against fixed spellings on the hazaar, lakh, crore, arab and kharab
 * scales. It then reads the output of unsigned_to_words back to a number for several thousand
 * values. The reader is built from small_number_to_words, so it accepts exactly the words the
 * converter gives for 0 to 99.
 */
#include "textnorm/src/tn/hi/NumberWords.h"
#include "tests/textnorm/tn/NumberWordsChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace hi = textnorm::tn::hi;

namespace {

// Reads the converter's words back: a unit word adds, "sau" multiplies the
// running count by a hundred, a scale word closes the count.
std::optional<unsigned __int128> read_hindi(const std::string& words) {
  // Each scale word maps to a power of ten. For example, "do lakh pachaas hazaar" adds 2*10^5,
  // then 50*10^3, to reach 250000.
  static const std::map<std::string, unsigned> kScales{
      {"hazaar", 3}, {"lakh", 5}, {"crore", 7}, {"arab", 9}, {"kharab", 11}};
  std::map<std::string, unsigned> units;
  // Rebuilt on every call from the converter itself, so any word it does not produce makes the
  // reading fail.
  for (unsigned v = 0; v < 100; ++v) units[hi::small_number_to_words(v)] = v;
  std::istringstream stream(words);
  // Kept in 128 bits, so a misreading past the 64-bit range compares unequal instead of wrapping
  // round.
  unsigned __int128 total = 0;
  unsigned __int128 count = 0;
  for (std::string w; stream >> w;) {
    if (const auto u = units.find(w); u != units.end()) {
      count += u->second;
    } else if (w == "sau") {
      // Nested hundreds multiply the running count. For example, "baanbe sau teis sau saintees"
      // steps through 92, 9200, 9223, 922300 and 922337.
      count *= 100;
    } else if (const auto s = kScales.find(w); s != kScales.end()) {
      unsigned __int128 scale = 1;
      for (unsigned i = 0; i < s->second; ++i) scale *= 10;
      total += count * scale;
      count = 0;
    } else {
      return std::nullopt;
    }
  }
  // Words after the last scale word, such as "aath sau saat", are still in count and are added
  // here.
  return total + count;
}

}  // namespace

TEST(HindiNumberWords, SpellsValuesOnTheIndianScales) {
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "shunya"},
      {42, "bayaalees"},
      {99, "ninyaanbe"},
      {100, "ek sau"},
      {101, "ek sau ek"},
      {250, "do sau pachaas"},
      {1000, "ek hazaar"},
      {1500, "ek hazaar paanch sau"},
      {99999, "ninyaanbe hazaar nau sau ninyaanbe"},
      {123456, "ek lakh teis hazaar chaar sau chhappan"},
      {250000, "do lakh pachaas hazaar"},
      {10000000, "ek crore"},
      {100000000, "das crore"},
      // Arab is 10^9 and kharab 10^11; larger counts of kharab nest "sau".
      {1000000000, "ek arab"},
      {100000000000, "ek kharab"},
      {10000000000000, "ek sau kharab"},
      {-7, "rhin saat"},
      {std::numeric_limits<std::int64_t>::max(),
       "baanbe sau teis sau saintees sau bees kharab chhattees arab pachaasi crore saintaalees lakh pachahattar hazaar "
       "aath sau saat"},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(hi::number_to_words(value), words) << value;
  EXPECT_EQ(hi::unsigned_to_words(0), "");
  // Values over 99 nest sau, as the top group of the int64_t maximum shows.
  EXPECT_EQ(hi::small_number_to_words(922337), "baanbe sau teis sau saintees");
}

TEST(HindiNumberWords, WordsReadBackToTheirValue) {
  std::mt19937_64 random(49);
  std::vector<std::uint64_t> values{1, 99, 100, 10000, 999999999, 1000000000, 99999999999, 100000000000,
                                    18446744073709551615ULL, 9223372036854775808ULL};
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t raw = random();
    // Shifting right by raw % 64 bits spreads values over every magnitude; a shift of 60 leaves at
    // most 4 bits, so a value under 16. The max with 1 avoids zero, whose spelling is empty.
    values.push_back(std::max<std::uint64_t>(1, raw >> (raw % 64)));
  }
  for (std::uint64_t v : values) {
    const std::string words = hi::unsigned_to_words(v);
    const std::optional<unsigned __int128> read = read_hindi(words);
    ASSERT_TRUE(read.has_value()) << words;
    EXPECT_TRUE(*read == v) << v << ": " << words;
  }
}

TEST(HindiNumberWords, EveryValueHasLowerCaseWords) { expect_words_for_every_value(hi::number_to_words); }

TEST(HindiNumberWords, SpellsAsciiDigitsOnly) {
  // The point is skipped, so only the three digits are spoken.
  EXPECT_EQ(hi::spell_digits("2.05"), "do shunya paanch");
  expect_one_word_per_digit(hi::spell_digits, "shunya ek do teen chaar paanch chhah saat aath nau");
}
