/*
 * Builds the number words of the Hindi, Japanese and Chinese grammars that the grammar route's
 * read-back compares against. A template over each grammar's normalize function reads counts,
 * digits, clocks and ordinals through itn::GrammarReaders. Each language adds its own splitter
 * into units, and Hindi also adds its month names. The three exported functions hand these words
 * to tn::RouteReadBack, and callers get its forms.
 */
#include "textnorm/src/lib/GrammarNumberWords.h"

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/itn/GrammarReaders.h"
#include "textnorm/src/itn/KanjiForms.h"
#include "textnorm/src/itn/SpokenUnits.h"

#include <array>
#include <cstdio>
#include <optional>

namespace textnorm::lib {

namespace {

template <std::string (*say)(std::string_view)>
struct GrammarWords {
  using Readers = itn::GrammarReaders<say>;

  static std::string clock(std::uint32_t hour, std::uint32_t minute) {
    char written[16];
    // Writes the time as a written clock with two-digit minutes (8 and 5 give "8:05"), so the
    // grammars read it as they would that text.
    std::snprintf(written, sizeof written, "%u:%02u", hour, minute);
    return Readers::read(written);
  }

  // A written ordinal ("2री", "第3") as the grammars read it alone.
  static std::optional<std::string> ordinal(std::string_view written) {
    std::string spoken = Readers::read(written);
    // An unchanged text means the grammars gave no reading of it, so there is no ordinal.
    if (spoken == written) return std::nullopt;
    return spoken;
  }

  static const tn::RouteWords& words(std::vector<std::string> (*units)(std::string_view),
                                     std::array<std::string_view, 12> months = {}) {
    // Built once for each grammar: the units and months of the first call are kept, and the
    // arguments of later calls are ignored.
    static const tn::RouteWords kWords{
        .count = Readers::count,
        .digits = Readers::digits,
        .year = nullptr,
        .hundred = "",
        .ordinal = ordinal,
        .ordinalEnding = "",
        .clock = clock,
        .moreReadings = nullptr,
        .months = months,
        .units = units,
        .joiningWords = {},
    };
    return kWords;
  }
};

// The danda that closes a sentence is no part of the word it is glued to
// ("दो।").
std::vector<std::string> hindiUnits(std::string_view text) {
  std::string spaced(text);
  for (std::string_view danda : {"\u0964", "\u0965"}) {
    // Searching on from one byte past the replacement is enough, since the single-byte space
    // stands where the longer danda stood.
    for (std::size_t at = spaced.find(danda); at != std::string::npos; at = spaced.find(danda, at + 1)) {
      spaced.replace(at, danda.size(), " ");
    }
  }
  return itn::foldedWords(spaced);
}

// 百分之 says the percent sign (of a hundred), not a hundred.
std::vector<std::string> chineseUnits(std::string_view text) {
  std::vector<std::string> units = itn::kanjiUnits(text);
  for (std::size_t i = 0; i + 2 < units.size(); ++i) {
    // The three units merge into the first, and the two after it are erased, so the loop goes on
    // from the merged unit.
    if (units[i] == "\u767E" && units[i + 1] == "\u5206" && units[i + 2] == "\u4E4B") {
      units[i] = "\u767E\u5206\u4E4B";
      units.erase(units.begin() + static_cast<std::ptrdiff_t>(i) + 1, units.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
  }
  return units;
}

const tn::RouteWords& hindiWords() {
  return GrammarWords<fst::hi::normalize>::words(
      hindiUnits, {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"});
}
const tn::RouteWords& japaneseWords() { return GrammarWords<fst::ja::normalize>::words(itn::kanjiUnits); }
const tn::RouteWords& chineseWords() { return GrammarWords<fst::zh::normalize>::words(chineseUnits); }

}  // namespace

const tn::RouteForms& hindi_grammar_forms() { return tn::RouteReadBack<hindiWords>::forms(); }
const tn::RouteForms& japanese_grammar_forms() { return tn::RouteReadBack<japaneseWords>::forms(); }
const tn::RouteForms& chinese_grammar_forms() { return tn::RouteReadBack<chineseWords>::forms(); }

}  // namespace textnorm::lib
