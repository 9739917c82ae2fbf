#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/itn/GrammarReaders.h"
#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <array>

namespace textnorm::itn::hi {

namespace {

using Grammar = GrammarReaders<fst::hi::normalize>;

// The value of "12", "1.75" or "2:30" in quarters; nothing for any other run.
std::optional<std::int64_t> quarters(std::string_view ascii) {
  if (const std::size_t colon = ascii.find(':'); colon != std::string_view::npos) {
    const std::optional<std::int64_t> hour = plainValue(ascii.substr(0, colon));
    const std::optional<std::int64_t> minutes = plainValue(ascii.substr(colon + 1));
    if (!hour || !minutes || *minutes % 15 != 0 || *minutes > 45 || *hour > 24) return std::nullopt;
    return *hour * 4 + *minutes / 15;
  }
  const std::size_t point = ascii.find('.');
  const std::optional<std::int64_t> units = plainValue(ascii.substr(0, point));
  if (!units || *units > (std::int64_t{1} << 50)) return std::nullopt;
  if (point == std::string_view::npos) return *units * 4;
  constexpr std::array<std::pair<std::string_view, int>, 5> kParts{
      {{"25", 1}, {"5", 2}, {"50", 2}, {"75", 3}, {"0", 0}}};
  for (const auto& [digits, part] : kParts) {
    if (ascii.substr(point + 1) == digits) return *units * 4 + part;
  }
  return std::nullopt;
}

// Hindi says a number and its quarter or half with one word before it,
// of a count or of a scale: "सवा दो" 2.25, "साढ़े तीन सौ" 350, "पौने दो" 1.75,
// "डेढ़" 1.5, "ढाई सौ" 250, "सवा लाख" 125000.
void addQuarterForms(std::vector<std::string>& out, std::string_view run) {
  const std::optional<std::int64_t> inQuarters = quarters(withAsciiDigits(run));
  if (!inQuarters) return;
  constexpr std::int64_t kScales[] = {1, 100, 1000, 100'000, 10'000'000};
  for (std::int64_t scale : kScales) {
    if (*inQuarters % scale != 0) continue;
    const std::int64_t q = *inQuarters / scale;
    const std::int64_t whole = q / 4;
    std::string name;
    if (scale > 1) {
      const std::string scaleWords = Grammar::count(scale);  // "एक सौ"
      name = " " + scaleWords.substr(scaleWords.rfind(' ') + 1);
    }
    switch (q % 4) {
      case 1:
        if (whole >= 1)
          out.push_back("सवा " + (whole > 1 || scale == 1 ? Grammar::count(whole) : std::string()) + name);
        break;
      case 2:
        if (whole == 1) out.push_back("डेढ़" + name);
        if (whole == 2) out.push_back("ढाई" + name);
        if (whole >= 3) out.push_back("साढ़े " + Grammar::count(whole) + name);
        break;
      case 3:
        out.push_back("पौने " + Grammar::count(whole + 1) + name);
        break;
      default:
        break;
    }
  }
}

// "१/२" said "आधा", "१/४" said "पाव" or "चौथाई".
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kFractionWords{{
    {"1/2", "आधा"},
    {"1/2", "आधी"},
    {"1/2", "आधे"},
    {"1/4", "पाव"},
    {"1/4", "चौथाई"},
    {"1/3", "तिहाई"},
}};

std::vector<std::string> readings(std::string_view run, std::string_view token) {
  std::vector<std::string> out = readingsWith(Grammar::readers(), run, token);
  addQuarterForms(out, run);
  for (const auto& [written, said] : kFractionWords) {
    if (withAsciiDigits(run) == written) out.emplace_back(said);
  }
  return out;
}

std::vector<std::string> units(std::string_view text) { return foldedWords(decompose_nukta(text)); }

// A word of the lexicon, 0 to 99, or a hundred or a thousand; the larger
// scale words (लाख, करोड़) stay after digits as written.
bool isNumeral(std::string_view unit) {
  if (cardinal::word_to_value(unit)) return true;
  const std::optional<std::int64_t> scale = cardinal::scale_value(unit);
  return scale && *scale <= 1000;
}

}  // namespace

const SpokenForms& spoken_forms() {
  static const SpokenForms kForms{
      .readings = readings, .units = units, .isNumeral = isNumeral, .clockWords = {"साढ़े", "सवा", "पौने"}};
  return kForms;
}

}  // namespace textnorm::itn::hi
