// The Chinese grammars through the grammar route: the examples, texts with
// nothing to speak, and the round trip of generated sentences through the
// Chinese inverse normalizer, which must give back the written digits.

#include "tests/textnorm/grammars/GrammarRouteChecks.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

// The Chinese classes and fields, including range for spans such as "3-5".
const checks::Vocabulary kChinese{
    {"cardinal", "date", "decimal", "fraction", "measure", "money", "ordinal", "time"},
    {"currency", "currency_maj", "currency_min", "day", "denominator", "era", "fractional_part", "hours", "integer",
     "integer_part", "minutes", "month", "morphosyntactic_features", "name", "negative", "numerator", "quantity",
     "range", "seconds", "suffix", "units", "year"},
    false};

TEST(ChineseGrammarRoute, SpeaksEachClassInChinese) {
  // Shows zero handling (10005000 gives 一千万五千, 100050000 gives 一亿零五万), years read digit by digit
  // (二〇二四), "3-5" read as a range but "-2.5" as a negative, and percent spoken before the number.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"我有3本书", "我有三本书"},
      {"共有1,250个字", "共有一千二百五十个字"},
      {"人口10005000人", "人口一千万五千人"},
      {"约100050000人", "约一亿零五万人"},
      {"约100005000人", "约一亿零五千人"},
      {"10010", "一万零一十"},
      {"他是第21名", "他是第二十一名"},
      {"圆周率是3.14，气温-2.5度", "圆周率是三点一四，气温负二点五度"},
      {"三分之二是2/3，还有1又1/2、50%和3.5%", "三分之二是三分之二，还有一又二分之一、百分之五十和百分之三点五"},
      {"价格¥35.50或US$12", "价格三十五点五零元或十二美元"},
      {"这要100元", "这要一百元"},
      {"他跑了12km，重75kg，水1.5L", "他跑了十二公里，重七十五公斤，水一点五升"},
      {"会议在14:30开始，09:05:20结束，08:00吃饭", "会议在十四点三十分开始，九点零五分二十秒结束，八点吃饭"},
      {"2024年12月31日", "二〇二四年十二月三十一日"},
      {"生于1984-6-4", "生于一九八四年六月四日"},
      {"需要3-5天", "需要三到五天"},
      {"零是0", "零是零"},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(zh::normalize(written), spoken) << written;
}

TEST(ChineseGrammarRoute, FullWidthDigitsAndMarksReadAsAsciiOnes) {
  // Full-width digits, commas, points, colons, slashes, ¥ and ％ are read like their ASCII forms,
  // even when one range mixes both kinds.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"我有３本书", "我有三本书"},
      {"共有１，２５０个字，气温－２．５度", "共有一千二百五十个字，气温负二点五度"},
      {"会议在１４：３０开始，占２／３", "会议在十四点三十分开始，占三分之二"},
      {"２０２４年１２月３１日和１９８４／６／４", "二〇二四年十二月三十一日和一九八四年六月四日"},
      {"价格￥３５．５０，长１２km", "价格三十五点五零元，长十二公里"},
      {"５０％和3～５天", "百分之五十和三到五天"},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(zh::normalize(written), spoken) << written;
  // Twenty full-width digits are left exactly as written.
  EXPECT_EQ(zh::normalize("１２３４５６７８９０１２３４５６７８９０"), "１２３４５６７８９０１２３４５６７８９０");
}

TEST(ChineseGrammarRoute, ATextWithNothingToSpeakComesBackByteForByte) {
  // Covers full-width punctuation, whitespace, quotes and Latin letters: nothing is classified and
  // the text comes back unchanged.
  for (const char* input : {"你好，世界。", "", "  没有数字 \t", "统一\"引号\"", "ABC def"}) {
    EXPECT_EQ(engine::apply(zh::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(zh::normalize(input), input);
  }
}

// Numbers the inverse normalizer writes in full digits: it keeps an exact
// multiple of ten thousand as digits and 万 or 亿.
std::uint64_t writtenInFull(std::mt19937_64& random, std::uint64_t low, std::uint64_t high) {
  // Redraws until n is below 10000 or not a multiple of 10000: 30000 is redrawn and 30001 is kept.
  for (;;) {
    const std::uint64_t n = std::uniform_int_distribution<std::uint64_t>(low, high)(random);
    if (n < 10000 || n % 10000 != 0) return n;
  }
}

// Whole sentences, each holding one to three expressions of the classes,
// built from random values.
std::vector<std::string> generatedSentences() {
  static const std::vector<std::string> kSigns{"¥", "US$", "$", "€", "£"};
  static const std::vector<std::string> kUnits{"km", "m", "cm", "kg", "g", "L", "ml", "h", "s", "t"};
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  // Inserts commas every three digits from the right: 1234567 becomes "1,234,567".
  auto grouped = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
  };
  auto anyNumber = [&] {
    // Up to twelve digits; half of the numbers are grouped with commas.
    const std::uint64_t limits[] = {99, 9999, 999999, 99999999, 999999999999};
    const std::uint64_t n = writtenInFull(random, 0, limits[between(0, 4)]);
    return between(0, 1) ? grouped(n) : std::to_string(n);
  };
  auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  // Numerator and denominator are each drawn from 1 to 9999, so a fraction may be greater than
  // one.
  auto fraction = [&] { return std::to_string(between(1, 9999)); };
  // One to four random digits for a fractional part, trailing zeros included.
  auto digits = [&] {
    std::string text;
    for (std::uint64_t i = between(1, 4); i > 0; --i) text += static_cast<char>('0' + between(0, 9));
    return text;
  };
  // Fourteen phrase makers, all drawing from the same generator, so the order in which they are
  // called fixes every value.
  const std::vector<std::function<std::string()>> expressions{
      [&] { return "我有" + anyNumber() + "本书"; },
      [&] { return "他是第" + std::to_string(writtenInFull(random, 1, 99999)) + "名"; },
      [&] { return "数值是" + std::string(between(0, 1) ? "-" : "") + std::to_string(between(0, 99999)) + "." + digits(); },
      [&] { return "占" + fraction() + "/" + fraction(); },
      [&] { return "大约" + std::to_string(between(1, 99)) + "又" + fraction() + "/" + fraction(); },
      [&] {
        // Half of the prices get two digits of cents.
        const std::string cents = between(0, 1) ? "." + two(between(0, 99)) : "";
        return "价格" + kSigns[between(0, kSigns.size() - 1)] + std::to_string(writtenInFull(random, 0, 9999999)) + cents;
      },
      [&] { return "总共" + std::to_string(writtenInFull(random, 0, 9999999)) + "元"; },
      [&] { return "长" + std::to_string(writtenInFull(random, 1, 99999)) + kUnits[between(0, kUnits.size() - 1)]; },
      [&] { return "重" + std::to_string(between(0, 999)) + "." + digits() + "kg"; },
      [&] { return "会议在" + two(between(0, 23)) + ":" + two(between(1, 59)) + "开始"; },
      [&] { return "在" + two(between(0, 23)) + ":" + two(between(0, 59)) + ":" + two(between(1, 59)) + "结束"; },
      [&] {
        // A date with 年, 月 and 日; day 31 is drawn for every month.
        return std::to_string(between(1000, 2999)) + "年" + std::to_string(between(1, 12)) + "月" +
               std::to_string(between(1, 31)) + "日";
      },
      [&] {
        // A numeric date separated by "-", "/" or ".", year first.
        const std::string mark = std::vector<std::string>{"-", "/", "."}[between(0, 2)];
        return "生于" + std::to_string(between(1000, 2999)) + mark + std::to_string(between(1, 12)) + mark +
               std::to_string(between(1, 31));
      },
      [&] { return "需要" + std::to_string(between(0, 999)) + "-" + std::to_string(between(0, 999)) + "天"; },
  };
  std::vector<std::string> sentences;
  // 300 sentences of one to three phrases; part counts down, so every phrase but the last is
  // followed by "，" and the last by "。".
  for (int i = 0; i < 300; ++i) {
    std::string sentence;
    for (std::uint64_t part = between(1, 3); part > 0; --part) {
      sentence += expressions[between(0, expressions.size() - 1)]() + (part > 1 ? "，" : "。");
    }
    sentences.push_back(sentence);
  }
  return sentences;
}

TEST(ChineseGrammarRoute, GeneratedSentencesComeBackWithTheirDigits) {
  for (const std::string& written : generatedSentences()) {
    const std::string spoken = zh::normalize(written);
    // The spoken text must hold no digits before it is read back.
    EXPECT_EQ(checks::digitsOf(spoken), "") << written << " -> " << spoken;
    const std::string back = lib::normalize_with_lang(spoken, "zh");
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

// Marks that no class reads stay as written, in full width; spoken texts
// are compared with their marks in ASCII.
TEST(ChineseGrammarRoute, GeneratedSentencesInFullWidthDigitsAreSpokenAsInAscii) {
  for (const std::string& written : generatedSentences()) {
    // Rewrites the digits in the block starting at U+FF10, FULLWIDTH DIGIT ZERO; the spoken texts
    // are compared after their marks are turned into ASCII.
    const std::string wide = checks::withDigitsFrom(written, U'\uFF10', true);
    EXPECT_EQ(checks::withAsciiMarks(zh::normalize(wide)), checks::withAsciiMarks(zh::normalize(written))) << wide;
  }
}

TEST(ChineseGrammarRoute, TokensUseOnlyChineseClassesAndFieldsAndAreAllVerbalized) {
  for (const std::string& written : generatedSentences()) {
    // Each generated sentence is checked token by token against kChinese.
    checks::expectWellFormed(zh::CLASSIFY, zh::VERBALIZE, written, kChinese);
  }
}

}  // namespace
}  // namespace textnorm::fst
