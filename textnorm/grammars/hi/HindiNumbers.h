#pragma once

// Hindi number words in Devanagari, with the Indian scales: hundreds
// ("सौ"), then two digits each for thousands, lakhs, crores and arabs.

#include "textnorm/grammars/common/NumberGrammar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace textnorm::grammars::hi {

NumberSystem hindiNumbers();

// The word of 0 to 99.
const std::string& wordBelowHundred(std::uint64_t value);

// "शून्य" to "नौ".
std::vector<std::string> digitWords();

}  // namespace textnorm::grammars::hi
