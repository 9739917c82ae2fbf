/*
 * Returns kanjiForms instantiated on the Japanese normalizing grammar, for the read-back check.
 */
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/itn/KanjiForms.h"
#include "textnorm/src/itn/ja/Passes.h"

namespace textnorm::itn::ja {

const SpokenForms& spoken_forms() { return kanjiForms<fst::ja::normalize>(); }

}  // namespace textnorm::itn::ja
