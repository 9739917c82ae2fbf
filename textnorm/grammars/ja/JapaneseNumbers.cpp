/*
 * Spells numbers in kanji for the shared number grammar. Each group of up to four digits is said
 * place by place with 十, 百 and 千, then takes 万, 億 or 兆 for its scale. No text is put between
 * groups.
 */
#include "textnorm/grammars/ja/JapaneseNumbers.h"

#include <array>

namespace textnorm::grammars::ja {

namespace {

constexpr std::array<std::string_view, 10> kDigits{"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, 4> kPlaces{"", "十", "百", "千"};
constexpr std::array<std::string_view, 4> kGroups{"", "万", "億", "兆"};

std::string belowTenThousand(std::uint64_t value) {
  std::string words;
  std::uint64_t divisor = 1000;
  for (int place = 3; place >= 0; --place, divisor /= 10) {
    const std::uint64_t digit = value / divisor % 10;
    // A zero digit says nothing, so 0 yields an empty string.
    if (digit == 0) continue;
    // 一 is dropped before 十, 百 and 千 but kept in the ones place, so 1015 gives 千十五.
    if (digit != 1 || place == 0) words += kDigits[digit];
    words += kPlaces[static_cast<std::size_t>(place)];
  }
  return words;
}

}  // namespace

NumberSystem japaneseNumbers() {
  NumberSystem system;
  system.widths = {4, 4, 4, 4};
  system.group = [](std::uint64_t value, std::size_t scale) {
    // 一万, 一億, 一兆 keep their 一.
    const std::string words = value == 1 && scale > 0 ? std::string("一") : belowTenThousand(value);
    return words + std::string(kGroups[scale]);
  };
  system.after = [](std::size_t) { return std::string(); };
  // Applies the same rule to one digit: 0 is silent and 1 is said only in the ones place, so
  // placeWords(1, 2) is 百.
  system.placeWords = [](int digit, int place) -> std::string {
    if (digit == 0) return "";
    const std::string count = digit != 1 || place == 0 ? std::string(kDigits[static_cast<std::size_t>(digit)]) : "";
    return count + std::string(kPlaces[static_cast<std::size_t>(place)]);
  };
  system.scaleWord = [](std::size_t scale) { return std::string(kGroups[scale]); };
  return system;
}

const std::vector<std::string>& digitWords() {
  static const std::vector<std::string> words(kDigits.begin(), kDigits.end());
  return words;
}

}  // namespace textnorm::grammars::ja
