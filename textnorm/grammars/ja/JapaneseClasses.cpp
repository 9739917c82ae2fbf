// The Japanese classes: numbers, ordinals, decimals, fractions, dates and
// times, each written as one tagged token whose values are kanji numerals.
// Japanese tokens carry no preserve_order flag.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/grammars/ja/JapaneseGrammars.h"
#include "textnorm/grammars/ja/JapaneseNumbers.h"

#include <string>

namespace textnorm::grammars::ja {

namespace {

using en::classToken;
using en::field;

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

Fst ordinal() { return classToken("ordinal", {field("integer", sequence({accept("第"), number()}))}); }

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

Fst date() {
  Fst year = field("year", counted(1, 2199, "年", false));
  Fst month = field("month", counted(1, 12, "月", false));
  Fst day = field("day", counted(1, 31, "日", false));
  auto read = [](std::string_view unit) { return erase(unit); };
  Fst yearWritten = sequence({year, read("年")});
  Fst monthWritten = sequence({month, read("月")});
  Fst dayWritten = sequence({day, read("日")});
  return unite({classToken("date", {yearWritten, monthWritten, dayWritten}), classToken("date", {yearWritten, monthWritten}),
                classToken("date", {monthWritten, dayWritten})});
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
  return grammars::classifier({weighted(cardinal(), 0.1F), ordinal(), decimal(), fraction(), date(), time()},
                              Spacing::Unspaced);
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "点", ""}}},
          {"fraction", {{"denominator", "", ""}, {"numerator", "", ""}}},
          {"date", {{"year", "", ""}, {"month", "", ""}, {"day", "", ""}}},
          {"time", {{"hours", "", ""}, {"minutes", "", ""}, {"seconds", "", ""}}},
      },
      Spacing::Unspaced);
}

}  // namespace textnorm::grammars::ja
