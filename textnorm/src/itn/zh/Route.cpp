#include "textnorm/src/itn/NumeralWords.h"
#include "textnorm/src/itn/zh/Passes.h"

namespace textnorm::itn::zh {

namespace {

using Pass = std::string (*)(std::string_view);

std::string runInOrder(std::string_view text, std::initializer_list<Pass> passes) {
  std::string out(text);
  for (Pass pass : passes) out = pass(out);
  return out;
}

// The clock goes before decimals, so "三点十五分" is a time; the numerals no
// pass took are written last.
std::string laterPasses(std::string_view text) {
  return runInOrder(text, {time::process, decimal::process, date::process, ordinal::process,
                           cardinal::replace_zh_numbers});
}

}  // namespace

// Money and fractions go first, so "三点五元" is an amount, and their
// numerals are numbers by their marks (元, 分之) whatever word they might
// also begin: 之二 is "the second" elsewhere, but 三分之二 is 2/3. Then the
// numerals inside ordinary words (统一, 一般) and of a clock time no clock
// shows are kept as they are.
std::string run_passes(std::string_view text) {
  static const NumeralWords kWords(kChineseNumeralWords, cardinal::isNumeral, kChineseCounterWords);
  const std::string amounts = runInOrder(text, {whitelist::process, money::process, fraction::process});
  return kWords.keepWords(amounts, laterPasses, time::refused);
}

}  // namespace textnorm::itn::zh
