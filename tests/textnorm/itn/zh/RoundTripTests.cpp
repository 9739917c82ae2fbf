#include "textnorm/src/itn/zh/Passes.h"

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace {

// The characters of one writing: everyday or financial.
struct Script {
  std::array<const char*, 10> digits;
  const char* two;  // 2 before 千, 百, 万 and 亿
  std::array<const char*, 3> units;  // 千, 百, 十
  const char* wan;
  const char* yi;
};

constexpr Script kEveryday{{"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, "两", {"千", "百", "十"}, "万", "亿"};
constexpr Script kFinancial{{"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"}, "贰", {"仟", "佰", "拾"}, "萬", "億"};

// A writer of this test's own of standard Chinese numerals, independent of
// the reader: 零 for every gap of zeros between digits, 十 without 一 at the
// very start at random, 两 for 2 before 千 and 百 at random.
class Writer {
 public:
  Writer(const Script& script, std::mt19937_64& random) : script_(script), random_(random) {}

  std::string numeral(std::uint64_t n) {
    if (n == 0) return random_() % 2 == 0 ? "零" : "〇";
    const std::uint64_t high = n / 100'000'000;
    const std::uint64_t low = n % 100'000'000;
    std::string out;
    if (high > 0) out = belowHundredMillion(high, true) + script_.yi;
    if (low > 0) {
      if (high > 0 && low < 10'000'000) out += script_.digits[0];
      out += belowHundredMillion(low, high == 0);
    }
    return out;
  }

 private:
  std::string belowHundredMillion(std::uint64_t n, bool leading) {
    const int high = static_cast<int>(n / 10'000);
    const int low = static_cast<int>(n % 10'000);
    std::string out;
    if (high > 0) out = group(high, leading) + script_.wan;
    if (low > 0) {
      if (high > 0 && low < 1000) out += script_.digits[0];
      out += group(low, leading && high == 0);
    }
    return out;
  }

  std::string group(int n, bool leading) {
    constexpr std::array<int, 4> kScales{1000, 100, 10, 1};
    std::string out;
    bool started = false;
    bool gap = false;
    for (std::size_t i = 0; i < kScales.size(); ++i) {
      const int digit = n / kScales[i] % 10;
      if (digit == 0) {
        gap = started;
        continue;
      }
      if (gap) out += script_.digits[0];
      gap = false;
      const bool tens = kScales[i] == 10;
      const bool bareTen = tens && digit == 1 && !started && leading && random_() % 2 == 0;
      if (digit == 2 && kScales[i] >= 100 && random_() % 2 == 0) {
        out += script_.two;
      } else if (!bareTen) {
        out += script_.digits[digit];
      }
      if (i < 3) out += script_.units[i];
      started = true;
    }
    return out;
  }

  const Script& script_;
  std::mt19937_64& random_;
};

}  // namespace

TEST(ItnZhRoundTrip, ReadsBackWhatAWriterOfNumeralsWrites) {
  std::mt19937_64 random(53);
  std::uniform_int_distribution<std::uint64_t> values(0, 9'999'999'999'999'999);
  std::uniform_int_distribution<int> digitsKept(1, 16);
  for (int i = 0; i < 20'000; ++i) {
    // Cut the value to a random number of digits, so small values come up too.
    std::uint64_t n = values(random);
    for (int cut = digitsKept(random); cut < 16; ++cut) n /= 10;
    Writer writer(random() % 2 == 0 ? kEveryday : kFinancial, random);
    const std::string written = writer.numeral(n);
    EXPECT_EQ(textnorm::itn::zh::cardinal::zh_to_number(written), static_cast<std::int64_t>(n)) << written;
  }
}

TEST(ItnZhRoundTrip, ReadsTheLargestValues) {
  std::mt19937_64 random(1);
  Writer writer(kEveryday, random);
  for (std::uint64_t n : {9'999'999'999'999'999ULL, 1'000'000'000'000'000ULL, 100'000'000ULL, 100'000'001ULL}) {
    EXPECT_EQ(textnorm::itn::zh::cardinal::zh_to_number(writer.numeral(n)), static_cast<std::int64_t>(n)) << n;
  }
}

// Written, spoken by the grammar route (the written-to-spoken side that speaks
// Chinese characters), and written again: the two sides agree on numbers,
// money, fractions, ordinals, dates and times, and on the words around them.
TEST(ItnZhRoundTrip, WrittenTextsComeBackFromTheirSpokenForm) {
  const char* const written[] = {
      "15",
      "150",
      "1,250",
      "12,000",
      "3万",
      "3.14",
      "-3.5",
      "¥300",
      "¥3.5",
      "US$100",
      "€20",
      "2/3",
      "第3",
      "2020年",
      "1984年",
      "2024年12月31日",
      "03:15",
      "03:50",
      "15:30:20",
      "3点",
      "他一般在2020年5月3日03:50付¥300",
      "我们一起统一买了150个",
      "万一下雨就买2/3",
  };
  for (const char* text : written) {
    const std::string spoken = textnorm::fst::zh::normalize(text);
    EXPECT_EQ(textnorm::lib::normalize_with_lang(spoken, "zh"), text) << spoken;
  }
}
