#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"

namespace textnorm::itn::de {

namespace {

namespace tn = textnorm::tn::de;

const Readers& readers() {
  static const Readers kReaders{
      .count = tn::number_to_words,
      .digits = tn::spell_digits,
      .year = tn::date::verbalize_year,
      .hundred = "hundert",
      .ofRun = {tn::cardinal::parse, tn::decimal::parse, tn::time::parse},
      .ofToken = {tn::ordinal::parse, tn::money::parse, tn::measure::parse},
  };
  return kReaders;
}

bool isHundredOrThousand(const std::string& word) { return word == "hundert" || word == "tausend"; }

// Numbers are cut into their parts first, so that "zweiundzwanzig",
// "zwei und zwanzig" and "zwei-und-zwanzig" compare alike; "ein" stands for
// every form of one, an ordinal stands without its ending, and the "ein" before
// "hundert" or "tausend" and the "und" after them are left out
// ("hundertundeins" and "einhunderteins").
std::vector<std::string> units(std::string_view text) {
  // The readers spell "fünf" and "zwölf" without umlauts; the parts are
  // cut on the spelling with them.
  const std::string spelled =
      edit::replaceAll(edit::replaceAll(unicode::toLowerFull(text), "fuenf", "fünf"), "zwoelf", "zwölf");
  const std::vector<std::string> words = foldedWords(cardinal::decompose_compound(spelled));
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    // An ordinal's endings: "erster", "ersten" and "erste" alike.
    if (word.size() > 4 && word.substr(word.size() - 3, 2) == "te" &&
        (word.back() == 'r' || word.back() == 'n' || word.back() == 's' || word.back() == 'm')) {
      word.pop_back();
    }
    if (word == "eins" || word == "eine" || word == "einer" || word == "einen" || word == "einem") word = "ein";
    if (word == "ein" && i + 1 < words.size() && isHundredOrThousand(words[i + 1])) continue;
    if (word == "und" && !out.empty() && isHundredOrThousand(out.back())) continue;
    out.push_back(std::move(word));
  }
  return out;
}

bool isNumeral(std::string_view unit) {
  static const std::unordered_set<std::string> kNumerals = numeralUnits(readers(), units, {"und"});
  return kNumerals.contains(std::string(unit));
}

bool isScale(std::string_view unit) {
  static const std::unordered_set<std::string> kScales = scaleUnits(readers(), units, isNumeral);
  return kScales.contains(std::string(unit));
}

std::vector<std::string> readings(std::string_view run, std::string_view token) {
  return readingsWith(readers(), run, token);
}

}  // namespace

const SpokenForms& spoken_forms() {
  static const SpokenForms kForms{
      .readings = readings,
      .units = units,
      .isNumeral = isNumeral,
      .isScale = isScale,
      .joiners = {},
      .clockWords = {"halb", "viertel", "dreiviertel"},
      .spaceParts = false,
      .partNames = {{2, "halb"}, {2, "halbe"}, {3, "drittel"}, {7, "siebtel"}, {8, "achtel"}}};
  return kForms;
}

}  // namespace textnorm::itn::de
