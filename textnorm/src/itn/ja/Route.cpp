#include "textnorm/src/itn/NumeralWords.h"
#include "textnorm/src/itn/ja/Passes.h"

namespace textnorm::itn::ja {

namespace {

std::string passesInOrder(std::string_view text) {
  using Pass = std::string (*)(std::string_view);
  constexpr Pass kPasses[] = {
      fraction::process, decimal::process, date::process,
      time::process,     ordinal::process, cardinal::replace_kanji_numbers,
  };
  std::string out(text);
  for (Pass pass : kPasses) out = pass(out);
  return out;
}

}  // namespace

// The numerals inside ordinary words (一緒, 一般) stay as they are.
std::string run_passes(std::string_view text) {
  static const NumeralWords kWords(kJapaneseNumeralWords, cardinal::isNumeral);
  return kWords.keepWords(text, passesInOrder);
}

}  // namespace textnorm::itn::ja
