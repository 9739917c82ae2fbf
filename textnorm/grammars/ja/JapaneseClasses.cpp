// The Japanese classes: numbers, ordinals, decimals, fractions, dates (with
// their era and day of the week), times, scores and ratios, versions,
// percentages, measures and money, each written as one tagged token whose
// values are kanji numerals.
// Japanese tokens carry no preserve_order flag.

#include "textnorm/grammars/common/DigitForms.h"
#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/grammars/ja/JapaneseGrammars.h"
#include "textnorm/grammars/ja/JapaneseNumbers.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace textnorm::grammars::ja {

namespace {

using en::classToken;
using en::field;

// The cost by which a date holding its era or day of the week wins over one
// that leaves them to the text around it.
constexpr float kLongerReading = 0.01F;

// The cost by which a reading with a meaning of its own (a clock time, a
// date) wins over the plain one of the same digits (a ratio, a version).
constexpr float kPlainerReading = 0.5F;

// Whole numbers below ten thousand trillion, plain or with commas between
// groups of three digits (said in groups of four).
const Fst& number() {
  static const Fst words = [] {
    const Fst plain = numberWords(japaneseNumbers(), {}, 4, "零");
    Fst digit = byteRange('0', '9');
    Fst group = sequence({erase(","), digit, digit, digit});
    Fst grouped = sequence({byteRange('1', '9'), optional(digit), optional(digit), plus(group)});
    return optimize(unite({plain, compose(optimize(grouped), plain)}));
  }();
  return words;
}

// A number of one to four digits from `low` to `high`, followed by `unit`.
Fst counted(std::uint64_t low, std::uint64_t high, std::string_view unit, bool padded) {
  StringPairs pairs;
  for (std::uint64_t n = low; n <= high; ++n) {
    const std::string words = (n == 0 ? std::string("零") : spokenValue(japaneseNumbers(), n)) + std::string(unit);
    pairs.emplace_back(std::to_string(n), words);
    if (padded && n < 10) pairs.emplace_back("0" + std::to_string(n), words);
  }
  return table(pairs);
}

Fst negative() { return field("negative", cross("-", "マイナス")); }

Fst cardinal() { return classToken("cardinal", {optional(negative()), field("integer", number())}); }

// "第3" and "3番目".
Fst ordinal() {
  return unite({classToken("ordinal", {field("integer", sequence({accept("第"), number()}))}),
                classToken("ordinal", {field("integer", number()), field("suffix", cross("番目", "番目"))})});
}

Fst decimal() {
  return classToken("decimal", {optional(negative()), field("integer_part", number()), erase("."),
                                field("fractional_part", digitByDigit(digitWords(), ""))});
}

// A count, or one with decimals said digit by digit after 点 ("2.5" 二点五).
Fst amount() {
  return unite({number(), sequence({number(), cross(".", "点"), digitByDigit(digitWords(), "")})});
}

// A count below ten thousand from a table: the parts of a ratio or a
// version, far cheaper to match at every digit than the whole number
// grammar.
const Fst& smallCount() {
  static const Fst table = optimize(counted(0, 9999, "", false));
  return table;
}

// "2/3" is "三分の二": the denominator first. The fields are written as read
// and the driver finds the order the verbalizer speaks. Numerator and
// denominator below ten thousand are read from a table, far cheaper to
// match at every digit than the whole number grammar.
Fst fraction() {
  const Fst part = counted(1, 9999, "", false);
  // A numerator may have decimals: a rating "8.5/10" is 十分の八点五.
  Fst numerator = sequence({part, optional(sequence({cross(".", "点"), digitByDigit(digitWords(), "")}))});
  return classToken("fraction", {field("numerator", numerator), erase("/"), field("denominator", part)});
}

// A telephone number by its shape: an area or mobile code with its leading
// 0 and two more groups between dashes, the last of four digits
// ("090-1234-5678", "03-1234-5678"); every digit said on its own, the
// groups one after the other. Other digits between dashes stay counts.
Fst telephone() {
  const Fst digit = byteRange('0', '9');
  auto upTo = [&](int most) {
    std::vector<Fst> run{digit};
    for (int i = 1; i < most; ++i) run.push_back(optional(digit));
    return sequence(std::move(run));
  };
  Fst written = sequence({accept("0"), upTo(4), erase("-"), upTo(4), erase("-"), digit, digit, digit, digit});
  Fst spoken = compose(optimize(written), digitByDigit(digitWords(), ""));
  return classToken("telephone", {field("number_part", spoken)});
}

// Counts around colons that no clock reads ("3:2", "16:9", "3:2:1"): a
// score or a ratio, said with 対 between them.
Fst score() {
  Fst side = sequence({smallCount(), optional(sequence({cross(".", "点"), digitByDigit(digitWords(), "")}))});
  Fst next = sequence({cross(":", "対"), side});
  return weighted(classToken("score", {field("ratio", sequence({side, plus(next)}))}), kPlainerReading);
}

// Counts between two or more points ("1.2.3"): a version, each part a
// count, 点 between them; never one number of all the digits.
Fst version() {
  Fst next = sequence({cross(".", "点"), smallCount()});
  return weighted(classToken("version", {field("integer", sequence({smallCount(), next, plus(next)}))}),
                  kPlainerReading);
}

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

// A percentage or a quantity of a unit written by its sign: the amount, then
// the unit's name ("2.5%" 二点五パーセント, "5km" 五キロメートル).
Fst measure() {
  static const StringPairs kUnits{
      {"%", "パーセント"},   {"％", "パーセント"},   {"km", "キロメートル"}, {"m", "メートル"},
      {"cm", "センチメートル"}, {"mm", "ミリメートル"}, {"kg", "キログラム"}, {"g", "グラム"},
      {"mg", "ミリグラム"},   {"l", "リットル"},     {"L", "リットル"},     {"ml", "ミリリットル"},
      {"mL", "ミリリットル"}, {"°C", "度"},          {"℃", "度"},           {"km/h", "キロメートル毎時"},
      {"KB", "キロバイト"},   {"MB", "メガバイト"},   {"GB", "ギガバイト"},   {"TB", "テラバイト"},
      {"Hz", "ヘルツ"},       {"kHz", "キロヘルツ"},   {"MHz", "メガヘルツ"},   {"GHz", "ギガヘルツ"}};
  return classToken("measure", {optional(negative()), field("amount", amount()), field("units", longestFirst(kUnits))});
}

// An amount after a currency sign, said with the currency's name after it
// ("$5.99" 五点九九ドル, "¥500" 五百円).
Fst money() {
  static const StringPairs kSigns{{"$", "ドル"},   {"US$", "米ドル"}, {"€", "ユーロ"}, {"£", "ポンド"},
                                  {"¥", "円"},     {"￥", "円"},     {"₩", "ウォン"}, {"₹", "ルピー"}};
  std::vector<Fst> forms;
  for (const auto& [sign, name] : kSigns) {
    forms.push_back(sequence({weighted(erase(sign), -kLongerReading * static_cast<float>(sign.size())),
                              field("amount", amount()), field("currency", insert(name))}));
  }
  return classToken("money", {unite(std::move(forms))});
}

// The day of the week in brackets after a date, "(月)" or "（月）": its
// name said in full.
Fst weekday() {
  StringPairs pairs;
  for (std::string_view day : {"月", "火", "水", "木", "金", "土", "日"}) {
    for (auto [open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}}) {
      pairs.emplace_back(std::string(open) + std::string(day) + close, std::string(day) + "曜日");
    }
  }
  // What a class leaves unread joins the text around it at no extra cost:
  // the day of the week read with its date costs a little less.
  return weighted(field("weekday", table(pairs)), -kLongerReading);
}

// An era name and a year of that era, "令和6年".
Fst eraYear() {
  struct Era {
    std::string_view name;
    std::uint64_t lastYear;
  };
  // The current era's years are left open.
  constexpr std::array<Era, 5> kEras{{{"明治", 45}, {"大正", 15}, {"昭和", 64}, {"平成", 31}, {"令和", 99}}};
  std::vector<Fst> eras;
  for (const Era& era : kEras) {
    eras.push_back(sequence({weighted(field("era", accept(era.name)), -kLongerReading),
                             field("year", counted(1, era.lastYear, "年", false)), erase("年")}));
  }
  return unite(std::move(eras));
}

// "1980年代", "80年代" and "1980s": a decade.
Fst decade() {
  StringPairs tens;
  for (std::uint64_t n = 10; n <= 2190; n += 10) {
    if (n >= 100 && n < 1000) continue;
    tens.emplace_back(std::to_string(n), spokenValue(japaneseNumbers(), n));
  }
  Fst year = field("year", table(tens));
  Fst written = sequence({year, field("suffix", cross("年代", "年代"))});
  Fst english = sequence({compose(sequence({byteRange('1', '2'), byteRange('0', '9'), byteRange('0', '9'), accept("0")}), year),
                          field("suffix", cross("s", "年代"))});
  return classToken("date", {unite({written, english})});
}

// Dates with their 年, 月 and 日 ("2024年5月3日", "令和6年5月3日(金)") or in
// numbers, year first ("2024/5/3", "2024-05-03", "2024.5.3"), and a month
// and day before a day of the week ("12/13(金)").
Fst date() {
  auto unit = [](std::uint64_t last, std::string_view written) {
    return sequence({counted(1, last, written, false), erase(written)});
  };
  Fst year = field("year", unit(2199, "年"));
  Fst month = field("month", unit(12, "月"));
  Fst day = field("day", unit(31, "日"));
  Fst anyWeekday = optional(weekday());
  Fst yearOfEither = unite({year, eraYear()});
  std::vector<Fst> forms{classToken("date", {yearOfEither, month, day, anyWeekday}),
                         classToken("date", {yearOfEither, month}), classToken("date", {eraYear()}),
                         classToken("date", {month, day, anyWeekday}), classToken("date", {day, weekday()})};
  // Numbers: the first below 32 is no year; months and days may have a
  // leading zero.
  Fst numericYear = field("year", counted(32, 2199, "年", false));
  Fst numericMonth = field("month", counted(1, 12, "月", true));
  Fst numericDay = field("day", counted(1, 31, "日", true));
  for (std::string_view mark : {"/", "-", "."}) {
    forms.push_back(classToken("date", {numericYear, erase(mark), numericMonth, erase(mark), numericDay, anyWeekday}));
  }
  forms.push_back(classToken("date", {numericMonth, erase("/"), numericDay, weekday()}));
  forms.push_back(decade());
  return unite(std::move(forms));
}

// Two digits, `first` to `last`, followed by `unit`.
Fst twoDigitsOf(std::uint64_t first, std::uint64_t last, std::string_view unit) {
  StringPairs pairs;
  for (std::uint64_t n = first; n <= last; ++n) {
    const std::string words = (n == 0 ? std::string("零") : spokenValue(japaneseNumbers(), n)) + std::string(unit);
    pairs.emplace_back(std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}, words);
  }
  return table(pairs);
}

// A colon makes a clock time only before minutes in two digits ("8:30");
// "3:2" and "16:9" are scores or ratios.
Fst time() {
  Fst hours = field("hours", counted(0, 24, "時", true));
  Fst minutes = field("minutes", counted(0, 59, "分", true));
  Fst seconds = field("seconds", counted(0, 59, "秒", true));
  // A whole hour is said without its minutes, unless seconds follow.
  Fst clockSeconds = sequence({erase(":"), field("seconds", twoDigitsOf(0, 59, "秒"))});
  Fst clock = unite({sequence({hours, erase(":"), field("minutes", twoDigitsOf(1, 59, "分")), optional(clockSeconds)}),
                     sequence({hours, erase(":"), field("minutes", twoDigitsOf(0, 0, "分")), clockSeconds}),
                     sequence({hours, erase(":00")})});
  Fst written = sequence({hours, erase("時"), minutes, erase("分"), optional(sequence({seconds, erase("秒")}))});
  // "2:30pm" is 午後二時三十分: the half of the day is said first.
  Fst period = field("period", sequence({optional(erase(" ")), longestFirst({{"am", "午前"}, {"AM", "午前"}, {"a.m.", "午前"},
                                                                              {"pm", "午後"}, {"PM", "午後"}, {"p.m.", "午後"}})}));
  return unite({classToken("time", {clock, optional(period)}), classToken("time", {written})});
}

}  // namespace

Fst classifier() {
  // Full-width digits read as ASCII ones.
  return grammars::classifier(
      // Decimals, scores, versions and measures begin alike: one part reads
      // them all, so that their common start is read once.
      readingForms({weighted(cardinal(), 0.1F), ordinal(), unite({decimal(), score(), version(), measure()}), fraction(),
                    date(), time(), money(), telephone()},
                   fullWidthForms()),
      Spacing::Unspaced);
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}, {"suffix", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "点", ""}}},
          {"fraction", {{"denominator", "", "分の"}, {"numerator", "", ""}}},
          {"score", {{"ratio", "", ""}}},
          {"version", {{"integer", "", ""}}},
          {"measure", {{"negative", "", ""}, {"amount", "", ""}, {"units", "", ""}}},
          {"money", {{"amount", "", ""}, {"currency", "", ""}}},
          {"telephone", {{"number_part", "", ""}}},
          {"date", {{"era", "", ""}, {"year", "", ""}, {"month", "", ""}, {"day", "", ""}, {"weekday", "", ""},
                    {"suffix", "", ""}}},
          {"time", {{"period", "", ""}, {"hours", "", ""}, {"minutes", "", ""}, {"seconds", "", ""}}},
      },
      Spacing::Unspaced);
}

}  // namespace textnorm::grammars::ja
