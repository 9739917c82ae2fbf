#pragma once

// Japanese numbers in kanji: groups of four digits with 万, 億 and 兆
// ("一万二千三百四十五"); a lone ten, hundred or thousand is said without 一.

#include "textnorm/grammars/common/NumberGrammar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace textnorm::grammars::ja {

NumberSystem japaneseNumbers();

// "〇" to "九".
const std::vector<std::string>& digitWords();

}  // namespace textnorm::grammars::ja
