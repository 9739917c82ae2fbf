#pragma once

// How Japanese and Chinese written numbers read back to the numerals said:
// compared character by character, 一千 and 千 alike, a space parting two
// numbers, 点 joining a number to its decimals, 半 and 刻 giving a clock
// time's minutes.

#include "textnorm/src/itn/GrammarReaders.h"
#include "textnorm/src/itn/ReadBack.h"

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::itn {

std::vector<std::string> kanjiUnits(std::string_view text);
bool isKanjiNumeral(std::string_view unit);
// Adds, for a reading that ends in a unit after a higher one, the reading
// without it: 一万一 for 一万一千, 一百五 for 一百五十.
void addShortForms(std::vector<std::string>& readings);

template <std::string (*say)(std::string_view)>
const SpokenForms& kanjiForms() {
  static const SpokenForms kForms{.readings =
                                      [](std::string_view run, std::string_view token) {
                                        std::vector<std::string> out =
                                            readingsWith(GrammarReaders<say>::readers(), run, token);
                                        addShortForms(out);
                                        return out;
                                      },
                                  .units = kanjiUnits,
                                  .isNumeral = isKanjiNumeral,
                                  .joiners = {"点"},
                                  .clockWords = {"半", "刻"},
                                  .spaceParts = true};
  return kForms;
}

}  // namespace textnorm::itn
