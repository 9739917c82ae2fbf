#include "textnorm/src/itn/ja/Passes.h"

namespace textnorm::itn::ja {

std::string run_passes(std::string_view text) {
  using Pass = std::string (*)(std::string_view);
  constexpr Pass kPasses[] = {
      fraction::process, decimal::process, date::process,
      time::process,     ordinal::process, cardinal::replace_kanji_numbers,
  };
  std::string out(text);
  for (Pass pass : kPasses) out = pass(out);
  return out;
}

}  // namespace textnorm::itn::ja
