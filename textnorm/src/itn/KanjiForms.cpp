/*
 * Prepares Japanese and Chinese numerals for the read-back comparison. kanjiUnits splits a text
 * into its units, dropping a 一 written before 十, 百 or 千 so that 一千 and 千 compare alike.
 * isKanjiNumeral tells digit and unit characters apart from the rest. addShortForms appends to a
 * list of readings the forms that leave off a trailing unit.
 */
#include "textnorm/src/itn/KanjiForms.h"

#include "textnorm/src/itn/SpokenUnits.h"

#include <unordered_set>

namespace textnorm::itn {

std::vector<std::string> kanjiUnits(std::string_view text) {
  std::vector<std::string> out;
  const std::vector<std::string> chars = characters(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Only the leading 一 is dropped; a 一 before any other character, or at the end, is kept.
    if (chars[i] == "一" && i + 1 < chars.size() &&
        (chars[i + 1] == "十" || chars[i + 1] == "百" || chars[i + 1] == "千")) {
      continue;
    }
    out.push_back(chars[i]);
  }
  return out;
}

// The group words (万, 亿) are left out: a written number keeps them
// ("150万").
bool isKanjiNumeral(std::string_view unit) {
  static const std::unordered_set<std::string_view> kNumerals{"〇", "一", "二", "三", "四", "五", "六",
                                                              "七", "八", "九", "十", "百", "千"};
  return kNumerals.contains(unit);
}

void addShortForms(std::vector<std::string>& readings) {
  // The count is fixed before the loop, so forms appended here are not shortened again.
  const std::size_t said = readings.size();
  for (std::size_t i = 0; i < said; ++i) {
    const std::vector<std::string> chars = characters(readings[i]);
    // Four characters are the fewest that fit: for 一百五十, the last is 十 and the third from the end
    // is 百, giving 一百五.
    if (chars.size() < 4) continue;
    const std::string& last = chars.back();
    const std::string& higher = chars[chars.size() - 3];
    if ((last == "十" || last == "百" || last == "千") &&
        (higher == "百" || higher == "千" || higher == "万" || higher == "億" || higher == "亿")) {
      std::string shorter = readings[i];
      // rfind finds the final unit's bytes, and erase removes from there to the end.
      shorter.erase(shorter.rfind(last));
      readings.push_back(std::move(shorter));
    }
  }
}

}  // namespace textnorm::itn
