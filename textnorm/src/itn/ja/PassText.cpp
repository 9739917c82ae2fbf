/*
 * Binds the shared itn run helpers to Japanese kanji numerals. cardinal::isNumeral decides what
 * belongs to a run, and runDigits turns a run into ASCII digits.
 */
#include "textnorm/src/itn/ja/PassText.h"

#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja {

std::size_t runStartBefore(std::u32string_view s, std::size_t end, std::size_t floor) {
  return itn::runStartBefore(s, end, cardinal::isNumeral, floor);
}

std::size_t runEndAfter(std::u32string_view s, std::size_t start) {
  return itn::runEndAfter(s, start, cardinal::isNumeral);
}

// Gives plain digits with no commas, unlike the cardinal pass: 三百 gives "300". An empty or
// unreadable run gives nothing.
std::optional<std::string> runDigits(std::u32string_view run) {
  if (run.empty()) return std::nullopt;
  const std::optional<std::int64_t> value = cardinal::kanji_to_number(unicode::toUtf8(run));
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

void appendAscii(std::u32string& out, std::string_view digits) { itn::appendText(out, digits); }

std::u32string convertBefore(std::u32string_view s, std::u32string_view word, std::u32string_view unlessFollowedBy) {
  return itn::convertBefore(s, word, cardinal::isNumeral, runDigits, unlessFollowedBy);
}

std::u32string convertAfter(std::u32string_view s, std::u32string_view word) {
  return itn::convertAfter(s, word, cardinal::isNumeral, runDigits);
}

}  // namespace textnorm::itn::ja
