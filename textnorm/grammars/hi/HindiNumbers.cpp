/*
 * Spells Hindi numbers for the shared number grammar. A table holds each word from 0 to 99, and a
 * lowest group of 100 or more adds its hundreds with सौ. Each higher two-digit group is followed
 * by its scale word, and a space is given after each group.
 */
#include "textnorm/grammars/hi/HindiNumbers.h"

#include <array>

namespace textnorm::grammars::hi {

namespace {

// Spellings the Hindi inverse normalizer reads, one per value.
const std::array<std::string, 100> kWords{
    "शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात",
    "आठ", "नौ", "दस", "ग्यारह", "बारह", "तेरह", "चौदह", "पंद्रह",
    "सोलह", "सत्रह", "अठारह", "उन्नीस", "बीस", "इक्कीस", "बाईस", "तेईस",
    "चौबीस", "पच्चीस", "छब्बीस", "सत्ताईस", "अट्ठाईस", "उनतीस", "तीस", "इकतीस",
    "बत्तीस", "तैंतीस", "चौंतीस", "पैंतीस", "छत्तीस", "सैंतीस", "अड़तीस", "उनतालीस",
    "चालीस", "इकतालीस", "बयालीस", "तैंतालीस", "चौवालीस", "पैंतालीस", "छियालीस", "सैंतालीस",
    "अड़तालीस", "उनचास", "पचास", "इक्यावन", "बावन", "तिरपन", "चौवन", "पचपन",
    "छप्पन", "सत्तावन", "अट्ठावन", "उनसठ", "साठ", "इकसठ", "बासठ", "तिरसठ",
    "चौंसठ", "पैंसठ", "छियासठ", "सड़सठ", "अड़सठ", "उनहत्तर", "सत्तर", "इकहत्तर",
    "बहत्तर", "तिहत्तर", "चौहत्तर", "पचहत्तर", "छिहत्तर", "सतत्तर", "अठहत्तर", "उनासी",
    "अस्सी", "इक्यासी", "बयासी", "तिरासी", "चौरासी", "पचासी", "छियासी", "सत्तासी",
    "अठासी", "नवासी", "नब्बे", "इक्यानबे", "बानवे", "तिरानवे", "चौरानवे", "पंचानवे",
    "छियानवे", "सत्तानवे", "अट्ठानवे", "निन्यानवे",
};

// Indexed by group scale; index 0 is empty because the lowest group has no scale word.
constexpr std::array<std::string_view, 5> kScales{"", "हज़ार", "लाख", "करोड़", "अरब"};

}  // namespace

// There is no range check, so value must be below 100, the size of kWords.
const std::string& wordBelowHundred(std::uint64_t value) { return kWords[value]; }

NumberSystem hindiNumbers() {
  NumberSystem system;
  // The lowest group has three digits, then two each, so 1234567 splits as 12|34|567 (lakh,
  // thousand, units).
  system.widths = {3, 2, 2, 2, 2};
  system.group = [](std::uint64_t value, std::size_t scale) -> std::string {
    if (scale > 0) return kWords[value] + " " + std::string(kScales[scale]);
    std::string words;
    if (value >= 100) words = kWords[value / 100] + " सौ";
    // A multiple of a hundred ends after सौ, so 300 is तीन सौ and 0 gives an empty string.
    if (value % 100 == 0) return words;
    return words.empty() ? kWords[value % 100] : words + " " + kWords[value % 100];
  };
  system.after = [](std::size_t) { return std::string(" "); };
  return system;
}

std::vector<std::string> digitWords() { return {kWords.begin(), kWords.begin() + 10}; }

}  // namespace textnorm::grammars::hi
