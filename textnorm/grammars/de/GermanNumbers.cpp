/*
 * Builds German number words from fixed word tables: belowThousand spells 1 to 999, germanNumbers
 * wraps it in a NumberSystem whose group callback names each three-digit group with its scale
 * word, and ordinalWord and yearWords build on both.
 */
#include "textnorm/grammars/de/GermanNumbers.h"

#include <array>

namespace textnorm::grammars::de {

namespace {

constexpr std::array<std::string_view, 20> kSmall{
    "",      "eins",     "zwei",     "drei",     "vier",     "fünf",    "sechs",   "sieben",   "acht",    "neun",
    "zehn",  "elf",      "zwölf",    "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
// Indexed by the tens digit; entries 0 and 1 stay empty because values below 20 come from kSmall.
constexpr std::array<std::string_view, 10> kTens{"",        "",        "zwanzig", "dreißig", "vierzig",
                                                 "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
// The scales above the thousands: singular and plural.
constexpr std::array<std::array<std::string_view, 2>, 4> kLarge{{
    {"", ""}, {"", ""}, {"Million", "Millionen"}, {"Milliarde", "Milliarden"}}};

// 1 to 9 before "und" or "hundert".
std::string unitPrefix(std::uint64_t unit) { return unit == 1 ? "ein" : std::string(kSmall[unit]); }

}  // namespace

std::string belowThousand(std::uint64_t value, std::string_view one) {
  std::string words;
  // Hundreds come first: for 150 this gives "einhundert", then the rest 50 adds kTens[5],
  // "fünfzig".
  if (value >= 100) words = unitPrefix(value / 100) + "hundert";
  const std::uint64_t rest = value % 100;
  if (rest == 1) return words + std::string(one);
  if (rest > 0 && rest < 20) return words + std::string(kSmall[rest]);
  if (rest >= 20) {
    // Units stand before the tens, joined by "und": 21 gives "einund" plus "zwanzig".
    if (rest % 10 != 0) words += unitPrefix(rest % 10) + "und";
    words += kTens[rest / 10];
  }
  return words;
}

NumberSystem germanNumbers() {
  NumberSystem system;
  system.widths = {3, 3, 3, 3};
  system.group = [](std::uint64_t value, std::size_t scale) -> std::string {
    if (scale == 0) return belowThousand(value, "eins");
    // Thousands are glued on with no space: a group value of 2 gives "zweitausend".
    if (scale == 1) return belowThousand(value, "ein") + "tausend";
    const auto& names = kLarge[scale];
    // A single million or billion takes "eine" and the singular name; any other count takes the
    // plural, so 2 gives "zwei Millionen".
    if (value == 1) return "eine " + std::string(names[0]);
    return belowThousand(value, "ein") + " " + std::string(names[1]);
  };
  // Only million and billion groups get a space after them; lower groups get none.
  system.after = [](std::size_t scale) { return scale >= 2 ? std::string(" ") : std::string(); };
  return system;
}

std::string ordinalWord(std::uint64_t value) {
  static constexpr std::array<std::string_view, 20> kSmallOrdinals{
      "",         "erste",     "zweite",     "dritte",     "vierte",     "fünfte",     "sechste",
      "siebte",   "achte",     "neunte",     "zehnte",     "elfte",      "zwölfte",    "dreizehnte",
      "vierzehnte", "fünfzehnte", "sechzehnte", "siebzehnte", "achtzehnte", "neunzehnte"};
  // For 103, the head 100 is spoken as a cardinal and the rest 3 adds "dritte"; a rest of 0 or of
  // 20 and up instead puts "ste" after the whole cardinal, so 21 gives "einundzwanzigste".
  const std::uint64_t rest = value % 100;
  const std::uint64_t head = value - rest;
  const std::string prefix = head == 0 ? std::string() : spokenValue(germanNumbers(), head);
  if (rest > 0 && rest < 20) return prefix + std::string(kSmallOrdinals[rest]);
  return spokenValue(germanNumbers(), value) + "ste";
}

std::string yearWords(std::uint64_t year) {
  if (year >= 1100 && year <= 1999) {
    // 1999 becomes "neunzehn" plus "hundert" plus "neunundneunzig"; a zero remainder adds nothing,
    // so 1900 is "neunzehnhundert".
    return belowThousand(year / 100, "eins") + "hundert" + (year % 100 ? belowThousand(year % 100, "eins") : "");
  }
  return spokenValue(germanNumbers(), year);
}

// Indexed by digit value, built once and returned by reference.
const std::vector<std::string>& digitWords() {
  static const std::vector<std::string> words{"null", "eins", "zwei", "drei", "vier",
                                              "fünf", "sechs", "sieben", "acht", "neun"};
  return words;
}

}  // namespace textnorm::grammars::de
