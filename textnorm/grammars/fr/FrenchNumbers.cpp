/*
 * Builds French number words from groups of three digits. belowHundred covers 0 to 99, including
 * the irregular seventies and nineties, and belowThousand adds the hundreds. frenchNumbers passes
 * each group to belowThousand with its scale word, and ordinalWord rewrites the end of the spelled
 * cardinal. The plural flag decides whether "cents" and "quatre-vingts" keep their s.
 */
#include "textnorm/grammars/fr/FrenchNumbers.h"

#include <array>

namespace textnorm::grammars::fr {

namespace {

// Index 0 is empty, so a zero remainder adds no word. Entries 10 to 19 also spell the seventies
// and nineties.
constexpr std::array<std::string_view, 20> kSmall{"",     "un",       "deux",     "trois",    "quatre",
                                                  "cinq", "six",      "sept",     "huit",     "neuf",
                                                  "dix",  "onze",     "douze",    "treize",   "quatorze",
                                                  "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
constexpr std::array<std::string_view, 7> kTens{"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

std::string belowHundred(std::uint64_t r, bool plural) {
  if (r < 20) return std::string(kSmall[r]);
  if (r < 70) {
    const std::string tens(kTens[r / 10]);
    if (r % 10 == 0) return tens;
    if (r % 10 == 1) return tens + " et un";
    return tens + "-" + std::string(kSmall[r % 10]);
  }
  // The seventies count on from sixty: 77 gives kSmall[17], "soixante-dix-sept". Only 71 takes
  // "et".
  if (r < 80) return r == 71 ? "soixante et onze" : "soixante-" + std::string(kSmall[r - 60]);
  if (r == 80) return plural ? "quatre-vingts" : "quatre-vingt";
  // The eighties and nineties never take "et": 81 is "quatre-vingt-un", and 91 uses kSmall[11] for
  // "quatre-vingt-onze".
  return "quatre-vingt-" + std::string(kSmall[r - 80]);
}

bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string belowThousand(std::uint64_t value, bool plural) {
  const std::uint64_t hundreds = value / 100;
  const std::uint64_t rest = value % 100;
  std::string words;
  if (hundreds == 1) words = "cent";
  // With plural, 200 gives "deux cents", while 250 gives "deux cent cinquante". A value of 0
  // returns an empty string.
  if (hundreds > 1) words = std::string(kSmall[hundreds]) + " cent" + (plural && rest == 0 ? "s" : "");
  if (rest == 0) return words;
  return words.empty() ? belowHundred(rest, plural) : words + " " + belowHundred(rest, plural);
}

NumberSystem frenchNumbers() {
  NumberSystem system;
  system.widths = {3, 3, 3, 3};
  system.group = [](std::uint64_t value, std::size_t scale) -> std::string {
    if (scale == 0) return belowThousand(value, true);
    // A count before "mille" never takes the plural s: 80000 is "quatre-vingt mille".
    if (scale == 1) return value == 1 ? "mille" : belowThousand(value, false) + " mille";
    const std::string name = scale == 2 ? "million" : "milliard";
    // Before "million" and "milliard" the count keeps its s: 200 million is "deux cents millions".
    return value == 1 ? "un " + name : belowThousand(value, true) + " " + name + "s";
  };
  system.after = [](std::size_t) { return std::string(" "); };
  return system;
}

std::string ordinalWord(std::uint64_t value) {
  if (value == 1) return "premier";
  std::string words = spokenValue(frenchNumbers(), value);
  if (endsWith(words, "cinq")) return words + "uième";
  if (endsWith(words, "neuf")) return words.substr(0, words.size() - 1) + "vième";
  // The s of "vingts" or "cents" is dropped first, then a final e: 4 becomes "quatrième" and 11
  // "onzième".
  if (endsWith(words, "vingts") || endsWith(words, "cents")) words.pop_back();
  if (words.back() == 'e') words.pop_back();
  return words + "ième";
}

const std::vector<std::string>& digitWords() {
  static const std::vector<std::string> words{"zéro", "un", "deux", "trois", "quatre",
                                              "cinq", "six", "sept", "huit", "neuf"};
  return words;
}

}  // namespace textnorm::grammars::fr
