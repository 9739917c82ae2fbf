// The Chinese classes: each reads one written expression and writes one
// tagged token whose values are already Chinese. Tokens carry no
// preserve_order: each class writes its fields in the order the verbalizer
// speaks them, or leaves the order to the driver.

#include "textnorm/grammars/common/DigitForms.h"
#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/grammars/zh/ChineseGrammars.h"
#include "textnorm/grammars/zh/ChineseNumbers.h"

#include <array>
#include <string>

namespace textnorm::grammars::zh {

namespace {

using en::classToken;
using en::field;

// The cost by which a reading of more written characters wins.
constexpr float kLongerReading = 0.01F;

// The cost by which a reading with a meaning of its own (a clock time, a
// date) wins over the plain one of the same digits (a ratio, a version).
constexpr float kPlainerReading = 0.5F;

std::string twoDigits(std::uint64_t n) {
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// 1 to `last`, with or without a leading zero below ten, to its numerals.
Fst smallNumber(std::uint64_t first, std::uint64_t last) {
  StringPairs pairs;
  for (std::uint64_t n = first; n <= last; ++n) {
    pairs.emplace_back(std::to_string(n), numberText(n));
    if (n < 10) pairs.emplace_back(twoDigits(n), numberText(n));
  }
  return table(pairs);
}

Fst spaceOrNone() { return optional(someSpaces()); }

// A text's runs of other characters may end in any mark, so a minus sign
// read as part of the number costs a little less than one left in the text.
Fst negative() { return weighted(field("negative", cross("-", "负")), -kLongerReading); }

// Each written form to its words, the longer forms a little cheaper: what a
// class leaves unread joins the text around it at no extra cost, so "ml"
// must win over "m" and "US$" over "$".
Fst longestFirst(const StringPairs& pairs) {
  std::vector<Fst> forms;
  for (const auto& [written, spoken] : pairs) {
    forms.push_back(weighted(cross(written, spoken), -kLongerReading * static_cast<float>(written.size())));
  }
  return unite(std::move(forms));
}

// A run of ASCII digits after the point, each said on its own.
Fst fractionalPart() { return field("fractional_part", zh::digitByDigit("零")); }

Fst cardinal() {
  // "3-5", "3~5": a range, not a number and a negative one.
  Fst range = sequence({unite({erase("-"), erase("~"), erase("～")}), field("range", number())});
  return unite({classToken("cardinal", {optional(negative()), field("integer", number())}),
                classToken("cardinal", {field("integer", number()), range})});
}

// A count below ten thousand from a table: the parts of a ratio or a
// version, far cheaper to match at every digit than the whole number
// grammar.
const Fst& smallCount() {
  static const Fst words = [] {
    StringPairs pairs{{"0", "零"}};
    for (std::uint64_t n = 1; n <= 9999; ++n) pairs.emplace_back(std::to_string(n), numberText(n));
    return optimize(table(pairs));
  }();
  return words;
}

// Counts around colons that no clock reads ("2:1", "16:9", "3:2:1"): a
// score or a ratio, said with 比 between them.
Fst score() {
  Fst side = sequence({smallCount(), optional(sequence({cross(".", "点"), zh::digitByDigit("零")}))});
  Fst next = sequence({cross(":", "比"), side});
  return weighted(classToken("score", {field("ratio", sequence({side, plus(next)}))}), kPlainerReading);
}

// Counts between two or more points ("1.2.3"): a version, each part a
// count, 点 between them; never one number of all the digits.
Fst version() {
  Fst next = sequence({cross(".", "点"), smallCount()});
  return weighted(classToken("version", {field("integer", sequence({smallCount(), next, plus(next)}))}),
                  kPlainerReading);
}

// A telephone number by its shape: a mobile number (1, then 3 to 9, in
// groups of 3, 4 and 4) or an area code with its leading 0 and a number of
// seven or eight digits, the groups between dashes; every digit said on its
// own, the groups one after the other. Other digits between dashes are
// counts and ranges.
Fst telephone() {
  const Fst digit = byteRange('0', '9');
  auto digits = [&](int count) {
    std::vector<Fst> run(static_cast<std::size_t>(count), digit);
    return sequence(std::move(run));
  };
  Fst mobile = sequence({accept("1"), byteRange('3', '9'), digit, erase("-"), digits(4), erase("-"), digits(4)});
  Fst landline = sequence({accept("0"), digits(2), optional(digit), erase("-"), digits(7), optional(digit)});
  Fst spoken = compose(optimize(unite({mobile, landline})), zh::digitByDigit("零"));
  return classToken("telephone", {field("number_part", spoken)});
}

Fst ordinal() { return classToken("ordinal", {erase("第"), field("integer", number())}); }

Fst decimal() {
  return classToken("decimal", {optional(negative()), field("integer_part", number()), erase("."), fractionalPart()});
}

// "2/3" is said denominator first (三分之二): the fields are written as read
// and the driver finds the order the verbalizer speaks. "50%" and "3.5%"
// are hundredths.
Fst fraction() {
  // A numerator may have decimals: a rating "8.5/10" is 十分之八点五.
  Fst hundredths = unite({number(), sequence({number(), erase("."), insert("点"), zh::digitByDigit("零")})});
  Fst simple = sequence({field("numerator", hundredths), erase("/"), field("denominator", number())});
  Fst mixed = sequence({field("integer_part", number()), unite({erase("又"), someSpaces()}), simple});
  Fst percent = sequence({field("denominator", insert("百")), field("numerator", hundredths), unite({erase("%"), erase("％")})});
  return unite({classToken("fraction", {simple}), classToken("fraction", {mixed}), classToken("fraction", {percent})});
}

struct Currency {
  std::string_view sign;
  std::string_view word;
};

// Signs before the amount and the words said after it.
constexpr std::array<Currency, 11> kSigns{{{"¥", "元"},
                                           {"￥", "元"},
                                           {"CN¥", "元"},
                                           {"US$", "美元"},
                                           {"$", "美元"},
                                           {"€", "欧元"},
                                           {"£", "英镑"},
                                           {"₩", "韩元"},
                                           {"JPY¥", "日元"},
                                           {"₹", "印度卢比"},
                                           {"HK$", "港元"}}};
constexpr std::array<std::string_view, 7> kWords{"元", "美元", "欧元", "英镑", "日元", "韩元", "港元"};

// "¥3.50" and "3.50元": the amount with at most two digits after the point.
Fst money() {
  Fst cents = sequence({erase("."), field("fractional_part", sequence({zh::digitByDigit("零"), optional(zh::digitByDigit("零"))}))});
  Fst amount = sequence({field("integer_part", number()), optional(cents)});
  std::vector<Fst> forms;
  for (const Currency& currency : kSigns) {
    forms.push_back(sequence({longestFirst({{std::string(currency.sign), ""}}), spaceOrNone(), amount,
                              field("currency_maj", insert(std::string(currency.word)))}));
  }
  for (std::string_view word : kWords) {
    forms.push_back(sequence({amount, spaceOrNone(), field("currency_maj", cross(word, word))}));
  }
  return classToken("money", {unite(std::move(forms))});
}

Fst measure() {
  static const StringPairs kUnits{
      {"km", "公里"},     {"m", "米"},          {"cm", "厘米"},      {"mm", "毫米"},     {"kg", "公斤"},
      {"g", "克"},        {"mg", "毫克"},        {"t", "吨"},         {"l", "升"},        {"L", "升"},
      {"ml", "毫升"},     {"mL", "毫升"},        {"h", "小时"},       {"s", "秒"},        {"°C", "摄氏度"},
      {"℃", "摄氏度"},    {"m²", "平方米"},      {"km²", "平方公里"}, {"km/h", "公里每小时"}, {"Hz", "赫兹"},
      {"GB", "吉字节"},   {"MB", "兆字节"},     {"min", "分钟"},     {"ms", "毫秒"}};
  Fst units = field("units", longestFirst(kUnits));
  Fst integer = field("integer", number());
  Fst decimal = sequence({field("integer_part", number()), erase("."), fractionalPart()});
  return classToken("measure", {optional(negative()), unite({integer, decimal}), spaceOrNone(), units});
}

Fst time() {
  Fst hours = field("hours", smallNumber(0, 24));
  StringPairs minutes;
  for (std::uint64_t m = 1; m <= 59; ++m) minutes.emplace_back(twoDigits(m), (m < 10 ? "零" : "") + numberText(m));
  Fst clockMinutes = field("minutes", table(minutes));
  Fst seconds = sequence({erase(":"), field("seconds", table(minutes))});
  // A whole hour is said without its minutes, unless seconds follow.
  Fst full = sequence({hours, erase(":"), clockMinutes, optional(seconds)});
  Fst whole = sequence({hours, erase(":00")});
  Fst wholeWithSeconds = sequence({hours, erase(":"), field("minutes", cross("00", "零")), seconds});
  // "2:30pm" is 下午两点半's time: the half of the day is said first.
  Fst period = field("period", sequence({optional(erase(" ")), longestFirst({{"am", "上午"}, {"AM", "上午"}, {"a.m.", "上午"},
                                                                              {"pm", "下午"}, {"PM", "下午"}, {"p.m.", "下午"}})}));
  return classToken("time", {unite({full, whole, wholeWithSeconds}), optional(period)});
}

Fst date() {
  Fst fourDigits = sequence({byteRange('1', '9'), byteRange('0', '9'), byteRange('0', '9'), byteRange('0', '9')});
  Fst year = field("year", compose(fourDigits, zh::digitByDigit("〇")));
  Fst month = field("month", smallNumber(1, 12));
  Fst day = field("day", smallNumber(1, 31));
  Fst written = unite({sequence({year, erase("年"), month, erase("月"), day, erase("日")}),
                       sequence({year, erase("年"), month, erase("月")}),
                       sequence({month, erase("月"), day, erase("日")}), sequence({year, erase("年")})});
  std::vector<Fst> numeric;
  for (std::string_view mark : {"-", "/", "."}) {
    numeric.push_back(sequence({year, erase(mark), month, erase(mark), day}));
  }
  return classToken("date", {unite({written, unite(std::move(numeric))})});
}

}  // namespace

Fst classifier() {
  // A bare number is read only where no other class reads the text, and a
  // decimal only where no amount or quantity holds it.
  // Full-width digits read as ASCII ones.
  return grammars::classifier(readingForms({weighted(cardinal(), 0.1F), ordinal(), weighted(decimal(), 0.05F), fraction(),
                                            money(), measure(), time(), date(), score(), version(), telephone()},
                                           fullWidthForms()),
                              Spacing::Unspaced);
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}, {"range", "到", ""}}},
          {"ordinal", {{"integer", "第", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "点", ""}}},
          {"fraction", {{"integer_part", "", "又"}, {"denominator", "", "分之"}, {"numerator", "", ""}}},
          {"money", {{"integer_part", "", ""}, {"fractional_part", "点", ""}, {"currency_maj", "", ""}}},
          {"measure", {{"negative", "", ""}, {"integer", "", ""}, {"integer_part", "", ""},
                       {"fractional_part", "点", ""}, {"units", "", ""}}},
          {"time", {{"period", "", ""}, {"hours", "", "点"}, {"minutes", "", "分"}, {"seconds", "", "秒"}}},
          {"date", {{"year", "", "年"}, {"month", "", "月"}, {"day", "", "日"}}},
          {"score", {{"ratio", "", ""}}},
          {"version", {{"integer", "", ""}}},
          {"telephone", {{"number_part", "", ""}}},
      },
      Spacing::Unspaced);
}

}  // namespace textnorm::grammars::zh
