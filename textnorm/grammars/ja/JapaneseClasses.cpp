// The Japanese classes: numbers, ordinals, decimals, fractions, dates (with
// their era and day of the week) and times, each written as one tagged token
// whose values are kanji numerals.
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

// "2/3" is "三分の二": the denominator first.
Fst fraction() {
  // The denominator is written after the numerator but said before it: the
  // two are read as one table of numerator and denominator digits.
  StringPairs pairs;
  for (std::uint64_t d = 2; d <= 100; ++d) {
    if (d > 20 && d % 10 != 0) continue;
    for (std::uint64_t n = 1; n <= 99; ++n) {
      pairs.emplace_back(std::to_string(n) + "/" + std::to_string(d),
                         spokenValue(japaneseNumbers(), d) + "分の\x1F" + spokenValue(japaneseNumbers(), n));
    }
  }
  Fst anyText = star(unite({byteRange(1, 0x1E), byteRange(0x20, 255)}));
  Fst splitter = sequence({insert("denominator: \""), anyText, cross("\x1F", "\" numerator: \""), anyText, insert("\" ")});
  return classToken("fraction", {optimize(compose(table(pairs), splitter))});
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

Fst time() {
  Fst hours = field("hours", counted(0, 24, "時", true));
  Fst minutes = field("minutes", counted(0, 59, "分", true));
  Fst seconds = field("seconds", counted(0, 59, "秒", true));
  Fst clock = sequence({hours, erase(":"), minutes, optional(sequence({erase(":"), seconds}))});
  Fst written = sequence({hours, erase("時"), minutes, erase("分"), optional(sequence({seconds, erase("秒")}))});
  return unite({classToken("time", {clock}), classToken("time", {written})});
}

}  // namespace

Fst classifier() {
  // Full-width digits read as ASCII ones.
  return grammars::classifier(
      readingForms({weighted(cardinal(), 0.1F), ordinal(), decimal(), fraction(), date(), time()}, fullWidthForms()),
      Spacing::Unspaced);
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}, {"suffix", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "点", ""}}},
          {"fraction", {{"denominator", "", ""}, {"numerator", "", ""}}},
          {"date", {{"era", "", ""}, {"year", "", ""}, {"month", "", ""}, {"day", "", ""}, {"weekday", "", ""},
                    {"suffix", "", ""}}},
          {"time", {{"hours", "", ""}, {"minutes", "", ""}, {"seconds", "", ""}}},
      },
      Spacing::Unspaced);
}

}  // namespace textnorm::grammars::ja
