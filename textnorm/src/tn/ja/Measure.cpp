/*
 * Reads a number followed by a unit into Japanese romaji. parse passes the text, the UNITS table,
 * the amount style and speak to the shared parse_measure. speak then builds the words from the
 * parsed number and the matched unit. UNITS is exported so other readers can see the same unit
 * names.
 */
#include "textnorm/src/tn/UnitCandidates.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"

namespace textnorm::tn::ja::measure {

namespace {

const AmountStyle& amountStyle() {
  // Either a comma or a point may mark the fraction, and grouping follows thousands, not Indian
  // lakh groups.
  static const AmountStyle style{.group_marks = comma_group_marks(), .decimal_marks = ",.", .indian_groups = false};
  return style;
}

std::string speak(const MeasureNumber& number, const UnitInfo& unit) {
  // The fraction is read digit by digit after "ten", so 1.25 kg gives "ichi ten" +
  // spell_digits("25") + " kiroguramu" and never "ni juu go".
  std::string words = number.negative ? "mainasu " : "";
  words += number_to_words(number.amount.whole);
  if (number.amount.has_mark) words += " ten " + spell_digits(number.amount.fraction);
  return words + " " + std::string(unit.name);
}

}  // namespace

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
  // Keys are case-sensitive, so "l" and "L" both need an entry, and only the uppercase "KB" is
  // known. °C and °F share the reading "do".
  static const std::unordered_map<std::string_view, UnitInfo> table{
      {"mm", {"mirimeetoru"}},
      {"cm", {"senchimeetoru"}},
      {"m", {"meetoru"}},
      {"km", {"kiromeetoru"}},
      {"in", {"inchi"}},
      {"ft", {"fiito"}},
      {"mi", {"mairu"}},
      {"mg", {"miriguramu"}},
      {"g", {"guramu"}},
      {"kg", {"kiroguramu"}},
      {"lb", {"pondo"}},
      {"oz", {"onsu"}},
      {"t", {"ton"}},
      {"ml", {"miririttoru"}},
      {"l", {"rittoru"}},
      {"L", {"rittoru"}},
      {"km/h", {"kiromeetoru mai ji"}},
      {"mph", {"mairu mai ji"}},
      {"m/s", {"meetoru mai byou"}},
      {"s", {"byou"}},
      {"sec", {"byou"}},
      {"min", {"fun"}},
      {"h", {"jikan"}},
      {"hr", {"jikan"}},
      {"\u00B0C", {"do"}},
      {"\u00B0F", {"do"}},
      {"KB", {"kirobaito"}},
      {"MB", {"megabaito"}},
      {"GB", {"gigabaito"}},
      {"TB", {"terabaito"}},
      {"%", {"paasento"}},
      {"Hz", {"herutsu"}},
      {"kHz", {"kiroherutsu"}},
      {"MHz", {"megaherutsu"}},
      {"GHz", {"gigaherutsu"}},
  };
  return table;
}

std::optional<std::string> parse(std::string_view text) {
  return parse_measure(text, UNITS(), amountStyle(), speak);
}

}  // namespace textnorm::tn::ja::measure
