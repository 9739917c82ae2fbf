#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/itn/ja/Passes.h"

#include <array>

namespace textnorm::itn::ja {

namespace {

// The grammars' readers say numbers in the characters they are dictated
// in (the code route's readers spell them in Latin letters).
std::string count(std::int64_t value) { return fst::ja::normalize(std::to_string(value)); }

// Each digit's word, asked of the grammars once.
const std::string& digitWord(char digit) {
  static const std::array<std::string, 10> kWords = [] {
    std::array<std::string, 10> words;
    for (int d = 0; d < 10; ++d)
      words[static_cast<std::size_t>(d)] = fst::ja::normalize(std::string(1, static_cast<char>('0' + d)));
    return words;
  }();
  return kWords[static_cast<std::size_t>(digit - '0')];
}

std::string digitByDigit(std::string_view digits) {
  std::string out;
  for (char d : digits) out += digitWord(d);
  return out;
}

std::optional<std::string> whole(std::string_view written) {
  std::string spoken = fst::ja::normalize(written);
  if (spoken == written) return std::nullopt;
  return spoken;
}

const Readers& readers() {
  static const Readers kReaders{
      .count = count,
      .digits = digitByDigit,
      .year = nullptr,
      .hundred = "",
      .ofRun = {whole},
      .ofToken = {whole},
  };
  return kReaders;
}

// 一千 and 千, 一百 and 百 are one number.
std::vector<std::string> units(std::string_view text) {
  std::vector<std::string> out;
  const std::vector<std::string> chars = characters(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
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
bool isNumeral(std::string_view unit) {
  static const std::unordered_set<std::string_view> kNumerals{"〇", "一", "二", "三", "四", "五", "六",
                                                              "七", "八", "九", "十", "百", "千"};
  return kNumerals.contains(unit);
}

// A number that ends in a unit after a higher one is said without it too:
// 一万一 for 一万一千, 一百五 for 一百五十.
std::vector<std::string> readings(std::string_view run, std::string_view token) {
  std::vector<std::string> out = readingsWith(readers(), run, token);
  const std::size_t said = out.size();
  for (std::size_t i = 0; i < said; ++i) {
    const std::vector<std::string> chars = characters(out[i]);
    if (chars.size() < 4) continue;
    const std::string& last = chars.back();
    const std::string& higher = chars[chars.size() - 3];
    if ((last == "十" || last == "百" || last == "千") &&
        (higher == "百" || higher == "千" || higher == "万" || higher == "億" || higher == "亿")) {
      out.push_back(out[i].substr(0, out[i].size() - last.size()));
    }
  }
  return out;
}

}  // namespace

const SpokenForms& spoken_forms() {
  static const SpokenForms kForms{.readings = readings,
                                  .units = units,
                                  .isNumeral = isNumeral,
                                  .joiners = {"点"},
                                  .clockWords = {"半", "刻"},
                                  .spaceParts = true};
  return kForms;
}

}  // namespace textnorm::itn::ja
