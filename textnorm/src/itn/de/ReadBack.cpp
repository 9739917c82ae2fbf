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

// `text` with the marks before and after each word set off by a space
// ("(achtzehnhundertvier)", "neunzehnhundertachtzehn."), so that a compound
// number next to a mark is cut into its parts as one alone; a mark inside a
// word stays.
std::string setOffMarks(std::string_view text) {
  static constexpr std::string_view kMarks = "()[]{}.,;:!?\"";
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool mark = kMarks.find(c) != std::string_view::npos;
    const bool atWordEdge = at == 0 || at + 1 == text.size() || text[at - 1] == ' ' || text[at + 1] == ' ' ||
                            kMarks.find(text[at - 1]) != std::string_view::npos ||
                            kMarks.find(text[at + 1]) != std::string_view::npos;
    if (mark && atWordEdge) {
      out += ' ';
      out += c;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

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
  const std::vector<std::string> words = foldedWords(cardinal::decompose_compound(setOffMarks(spelled)));
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    // A half said in one word with its count ("zweieinhalb", "einhalb").
    static constexpr std::string_view kHalf = "einhalb";
    if (word.size() >= kHalf.size() && word.ends_with(kHalf)) {
      const std::string whole = word.substr(0, word.size() - kHalf.size());
      if (!whole.empty()) {
        for (std::string& unit : units(whole)) out.push_back(std::move(unit));
      }
      out.emplace_back("ein");
      out.emplace_back("halb");
      continue;
    }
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
