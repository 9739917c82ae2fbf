/*
 * Supplies the spoken forms that run_passes reads written numbers back against, via kanjiForms
 * over fst::zh::normalize.
 */
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/itn/KanjiForms.h"
#include "textnorm/src/itn/zh/Passes.h"

namespace textnorm::itn::zh {

const SpokenForms& spoken_forms() { return kanjiForms<fst::zh::normalize>(); }

}  // namespace textnorm::itn::zh
