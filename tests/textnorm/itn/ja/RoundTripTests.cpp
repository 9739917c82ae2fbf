#include "textnorm/src/itn/ja/Passes.h"

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace {

constexpr std::array<const char*, 10> kDigits{"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// One group 1 to 9999 as it is written, with "一" before 千 at random (both
// forms are standard).
std::string writeGroup(int group, std::mt19937_64& random) {
  std::string out;
  constexpr std::array<std::pair<int, const char*>, 3> kUnits{{{1000, "千"}, {100, "百"}, {10, "十"}}};
  for (const auto& [scale, unit] : kUnits) {
    const int digit = group / scale % 10;
    if (digit == 0) continue;
    if (digit > 1 || (scale == 1000 && random() % 2 == 0)) out += kDigits[digit];
    out += unit;
  }
  if (group % 10 != 0) out += kDigits[group % 10];
  return out;
}

// A writer of this test's own of standard Japanese numerals, independent of
// the reader: groups of four digits before 兆, 億 and 万.
std::string writeNumeral(std::uint64_t n, std::mt19937_64& random) {
  if (n == 0) return random() % 2 == 0 ? "〇" : "零";
  constexpr std::array<std::pair<std::uint64_t, const char*>, 4> kGroups{
      {{1'000'000'000'000, "兆"}, {100'000'000, "億"}, {10'000, "万"}, {1, ""}}};
  std::string out;
  for (const auto& [scale, name] : kGroups) {
    const int group = static_cast<int>(n / scale % 10'000);
    if (group == 0) continue;
    out += writeGroup(group, random);
    out += name;
  }
  return out;
}

}  // namespace

TEST(ItnJaRoundTrip, ReadsBackWhatAWriterOfNumeralsWrites) {
  std::mt19937_64 random(53);
  std::uniform_int_distribution<std::uint64_t> values(0, 9'999'999'999'999'999);
  std::uniform_int_distribution<int> digitsKept(1, 16);
  for (int i = 0; i < 20'000; ++i) {
    // Cut the value to a random number of digits, so small values come up too.
    std::uint64_t n = values(random);
    for (int cut = digitsKept(random); cut < 16; ++cut) n /= 10;
    const std::string written = writeNumeral(n, random);
    EXPECT_EQ(textnorm::itn::ja::cardinal::kanji_to_number(written), static_cast<std::int64_t>(n)) << written;
  }
}

// Written, spoken by the grammar route (the written-to-spoken side that speaks
// kanji numerals), and written again: the two sides agree on numbers, money,
// fractions, ordinals, dates and times, and on the words around them.
TEST(ItnJaRoundTrip, WrittenTextsComeBackFromTheirSpokenForm) {
  const char* const written[] = {
      "15",
      "150",
      "1,250",
      "12,000",
      "3.14",
      "-1.5",
      "300円",
      "2/3",
      "第3",
      "3番目",
      "3人",
      "2020年",
      "2024年5月3日",
      "10時30分",
      "一緒に3人で300円",
      "一般に2024年5月3日",
      "万一の時は10時30分",
  };
  for (const char* text : written) {
    const std::string spoken = textnorm::fst::ja::normalize(text);
    EXPECT_EQ(textnorm::lib::normalize_with_lang(spoken, "ja"), text) << spoken;
  }
}
