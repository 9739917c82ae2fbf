#include "textnorm/src/itn/ja/Passes.h"

namespace textnorm::itn::ja {

std::string run_passes(std::string_view text) { return cardinal::replace_kanji_numbers(text); }

}  // namespace textnorm::itn::ja
