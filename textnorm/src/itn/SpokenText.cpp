/*
 * Implements the shared tagger helpers over the Unicode case and white-space routines and the
 * int128 decimal writer.
 */
#include "textnorm/src/itn/SpokenText.h"

#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::itn {

std::string lowerTrimmed(std::string_view text) {
  return std::string(unicode::trim(unicode::toLowerFull(unicode::trim(text))));
}

std::string_view trimmedBefore(std::string_view text, std::string_view suffix) {
  return unicode::trim(text.substr(0, text.size() - suffix.size()));
}

bool takesScaleWord(int128::Value count) { return count < 1'000'000; }

// Only 0 to 9 are padded (7 gives "07"); negative values and those from 10 up go through toDecimal
// unchanged, so -3 stays "-3".
std::string twoDigits(int128::Value value) {
  if (value >= 0 && value < 10) return std::string(1, '0') + static_cast<char>('0' + static_cast<int>(value));
  return int128::toDecimal(value);
}

}  // namespace textnorm::itn
