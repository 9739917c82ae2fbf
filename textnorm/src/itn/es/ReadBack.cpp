/*
 * Tells the shared read-back code how Spanish written numbers sound when spoken. readers() bundles
 * the Spanish text-normalisation readers, units() cuts a spoken text into comparable units, and
 * readings() lists the spoken forms a written token may take. isNumeral and isScale build their
 * sets once, through numeralUnits and scaleUnits, from those readers and units, so units() must
 * cut the readers' output the same way it cuts speech. spoken_forms() hands all of these, with the
 * clock words and fraction part names, over as one static table.
 */
#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::es {

namespace {

namespace tn = textnorm::tn::es;

// Built on the first call and shared after; isNumeral and isScale capture it in their own static
// sets.
const Readers& readers() {
  static const Readers kReaders{
      .count = tn::number_to_words,
      .digits = tn::spell_digits,
      .year = tn::date::verbalize_year,
      .hundred = "",
      .ofRun = {tn::cardinal::parse, tn::decimal::parse, tn::time::parse},
      .ofToken = {tn::ordinal::parse, tn::money::parse, tn::measure::parse},
  };
  return kReaders;
}

// The twenties said in three words ("veinte y cuatro") as the one word.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTwenties{{
    {"uno", "veintiuno"},
    {"un", "veintiuno"},
    {"una", "veintiuno"},
    {"dos", "veintidos"},
    {"tres", "veintitres"},
    {"cuatro", "veinticuatro"},
    {"cinco", "veinticinco"},
    {"seis", "veintiseis"},
    {"siete", "veintisiete"},
    {"ocho", "veintiocho"},
    {"nueve", "veintinueve"},
}};

// Brings variants to one spelling so they compare equal: "un" and "una" become "uno", "cien"
// becomes "ciento", and "doscientas" loses its six letters "ientas" and takes "ientos".
std::string oneForm(std::string word) {
  if (word == "un" || word == "una") return "uno";
  if (word == "veintiun" || word == "veintiuna") return "veintiuno";
  if (word == "cien") return "ciento";
  if (word.ends_with("ientas")) return word.substr(0, word.size() - 6) + "ientos";  // doscientas
  return word;
}

std::vector<std::string> units(std::string_view text) {
  const std::vector<std::string> words = foldedWords(text);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // "veinte y cuatro" becomes "veinticuatro", and i += 2 plus the loop's ++i skips "y" and the
    // unit. When the third word is not in kTwenties, "veinte" falls through and stays a unit of
    // its own.
    if (words[i] == "veinte" && i + 2 < words.size() && words[i + 1] == "y") {
      const auto* twenty =
          std::find_if(kTwenties.begin(), kTwenties.end(), [&](const auto& t) { return t.first == words[i + 2]; });
      if (twenty != kTwenties.end()) {
        out.emplace_back(twenty->second);
        i += 2;
        continue;
      }
    }
    // "décimo octavo" is written as one word too ("decimoctavo").
    if ((words[i] == "decimo" || words[i] == "decima") && i + 1 < words.size() &&
        (words[i + 1].ends_with("o") || words[i + 1].ends_with("a")) && words[i + 1].size() > 4) {
      std::string joined = words[i] + words[i + 1];
      // words[i] has six letters, so joined[5] ends it and joined[6] starts the next word.
      // "decimo" + "octavo" gives "decimooctavo", and one of the two 'o's is dropped to make
      // "decimoctavo". "decimo" + "segundo" keeps both letters: "decimosegundo".
      if (joined[6] == joined[5]) joined.erase(6, 1);  // decimo|octavo
      out.push_back(std::move(joined));
      ++i;
      continue;
    }
    // "por ciento" is the sign, not a hundred, and "dos puntos" the colon.
    if ((words[i] == "por" || words[i] == "dos") && i + 1 < words.size() &&
        (words[i + 1] == "ciento" || words[i + 1] == "puntos")) {
      // Joined without a blank ("porciento", "dospuntos"), so neither part is taken as a number
      // unit.
      out.push_back(words[i] + words[i + 1]);
      ++i;
      continue;
    }
    out.push_back(oneForm(words[i]));
  }
  return out;
}

bool isNumeral(std::string_view unit) {
  static const std::unordered_set<std::string> kNumerals = numeralUnits(readers(), units, {"y"});
  return kNumerals.contains(std::string(unit));
}

bool isScale(std::string_view unit) {
  // Because scaleUnits is given isNumeral, the first call here also builds the numeral set.
  static const std::unordered_set<std::string> kScales = scaleUnits(readers(), units, isNumeral);
  return kScales.contains(std::string(unit));
}

// The reader of ordinals takes "28.o"; above twenty it says the count, so
// the tens are put before its reading of the units ("vigésimo octavo").
constexpr std::array<std::string_view, 10> kOrdinalTens{
    "",           "",          "vigesimo", "trigesimo", "cuadragesimo", "quincuagesimo", "sexagesimo", "septuagesimo",
    "octogesimo", "nonagesimo"};

std::vector<std::string> readings(std::string_view run, std::string_view token) {
  const std::string onTheLine = edit::replaceAll(edit::replaceAll(token, "º", "o"), "ª", "a");
  std::vector<std::string> out = readingsWith(readers(), run, onTheLine);
  const std::optional<std::int64_t> value = plainValue(run);
  const bool feminine = onTheLine.ends_with('a');
  // The ordinal reader only covers some of the values from 21 to 99, so the reading is added here.
  // For run 28 and token "28.o" the tens word "vigesimo" is followed by what tn::ordinal::parse
  // gives for "8.o". A token ending in 'a' turns the tens word into "vigesima" and asks for "8.a".
  // A round value such as 30 gets only the tens word.
  if (value && *value > 20 && *value < 100 && (onTheLine.ends_with(".o") || onTheLine.ends_with(".a"))) {
    // The value is 21 to 99 here, so the index is 2 to 9 and the two empty entries are never used.
    std::string ordinal(kOrdinalTens[static_cast<std::size_t>(*value / 10)]);
    if (feminine) ordinal.back() = 'a';
    if (*value % 10 != 0) {
      ordinal += " " + tn::ordinal::parse(std::to_string(*value % 10) + (feminine ? ".a" : ".o")).value_or("");
    }
    out.push_back(std::move(ordinal));
  }
  // Only the masculine "100.o" gets "centesimo"; no feminine form is added.
  if (value == 100 && onTheLine.ends_with(".o")) out.emplace_back("centesimo");
  return out;
}

}  // namespace

// In partNames, 2 appears twice so that both "medio" and "media" read as halves.
const SpokenForms& spoken_forms() {
  static const SpokenForms kForms{.readings = readings,
                                  .units = units,
                                  .isNumeral = isNumeral,
                                  .isScale = isScale,
                                  .joiners = {},
                                  .clockWords = {"media", "cuarto"},
                                  .spaceParts = false,
                                  .partNames = {{2, "medio"},
                                                {2, "media"},
                                                {3, "tercio"},
                                                {4, "cuarto"},
                                                {5, "quinto"},
                                                {6, "sexto"},
                                                {7, "septimo"},
                                                {8, "octavo"},
                                                {9, "noveno"},
                                                {10, "decimo"},
                                                {100, "centesimo"},
                                                {1000, "milesimo"}}};
  return kForms;
}

}  // namespace textnorm::itn::es
