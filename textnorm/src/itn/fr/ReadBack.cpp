#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::fr {

namespace {

namespace tn = textnorm::tn::fr;

const Readers& readers() {
  static const Readers kReaders{
      .count = tn::number_to_words,
      .digits = tn::spell_digits,
      .year = tn::date::verbalize_year,
      .hundred = "cent",
      .ofRun = {tn::cardinal::parse, tn::decimal::parse, tn::time::parse},
      .ofToken = {tn::ordinal::parse, tn::money::parse, tn::measure::parse},
  };
  return kReaders;
}

// The seventies and nineties as Belgium and Switzerland say them:
// "soixante douze" and "septante deux" compare alike, as do "quatre vingt
// onze" and "nonante et un".
struct Regional {
  std::string_view tens;  // the word before: "soixante" or "vingt" (of "quatre vingt")
  std::string_view teen;
  std::string_view as;    // the regional tens word
  std::string_view unit;  // "" for none
};

constexpr std::array<Regional, 14> kRegional{{
    {"soixante", "dix", "septante", ""},
    {"soixante", "onze", "septante", "un"},
    {"soixante", "douze", "septante", "deux"},
    {"soixante", "treize", "septante", "trois"},
    {"soixante", "quatorze", "septante", "quatre"},
    {"soixante", "quinze", "septante", "cinq"},
    {"soixante", "seize", "septante", "six"},
    {"vingt", "dix", "nonante", ""},
    {"vingt", "onze", "nonante", "un"},
    {"vingt", "douze", "nonante", "deux"},
    {"vingt", "treize", "nonante", "trois"},
    {"vingt", "quatorze", "nonante", "quatre"},
    {"vingt", "quinze", "nonante", "cinq"},
    {"vingt", "seize", "nonante", "six"},
}};

std::string oneForm(const std::string& word) {
  if (word == "une") return "un";
  if (word == "vingts") return "vingt";
  if (word == "cents") return "cent";
  return word;
}

std::vector<std::string> units(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string& folded : foldedWords(text)) {
    const std::string word = oneForm(folded);
    // "pour cent" is the sign, not a hundred, and "deux points" the colon.
    if ((word == "cent" && !out.empty() && out.back() == "pour") ||
        (word == "points" && !out.empty() && out.back() == "deux")) {
      out.back() += word;
      continue;
    }
    if (word == "huitante" || word == "octante") {
      out.emplace_back("quatre");
      out.emplace_back("vingt");
      continue;
    }
    if (word == "et" && !out.empty() &&
        (out.back() == "septante" || out.back() == "nonante" || out.back() == "soixante")) {
      continue;
    }
    // "vingt" of the nineties is the second word of "quatre vingt".
    const bool afterFour = out.size() >= 2 && out.back() == "vingt" && out[out.size() - 2] == "quatre";
    const bool afterSixty = !out.empty() && out.back() == "soixante";
    const auto* regional = std::find_if(kRegional.begin(), kRegional.end(), [&](const Regional& r) {
      return r.teen == word && ((r.tens == "soixante" && afterSixty) || (r.tens == "vingt" && afterFour));
    });
    if (regional != kRegional.end()) {
      out.pop_back();
      if (regional->tens == "vingt") out.pop_back();
      out.emplace_back(regional->as);
      if (!regional->unit.empty()) out.emplace_back(regional->unit);
      continue;
    }
    out.push_back(word);
  }
  return out;
}

// An ordinal or a fraction's part ("quatorzièmes") is a number word too.
bool isNumeral(std::string_view unit) {
  static const std::unordered_set<std::string> kNumerals = numeralUnits(readers(), units, {"et"});
  return kNumerals.contains(std::string(unit)) || unit.ends_with("ieme") || unit.ends_with("iemes");
}

bool isScale(std::string_view unit) {
  static const std::unordered_set<std::string> kScales = scaleUnits(readers(), units, isNumeral);
  return kScales.contains(std::string(unit));
}

// Ordinals are written with raised letters too ("29ᵉ", "1ʳᵉ"), which the
// reader of ordinals takes on the line.
std::vector<std::string> readings(std::string_view run, std::string_view token) {
  const std::string onTheLine = edit::replaceAll(edit::replaceAll(token, "ᵉ", "e"), "ʳ", "r");
  return readingsWith(readers(), run, onTheLine);
}

}  // namespace

const SpokenForms& spoken_forms() {
  static const SpokenForms kForms{.readings = readings,
                                  .units = units,
                                  .isNumeral = isNumeral,
                                  .isScale = isScale,
                                  .joiners = {},
                                  .clockWords = {"demie", "demi", "quart"},
                                  .spaceParts = false,
                                  .spaceGroups = true,
                                  .partNames = {{2, "demi"}, {3, "tiers"}, {4, "quart"}, {9, "neuvieme"}}};
  return kForms;
}

}  // namespace textnorm::itn::fr
