/*
 * The word pass returns its input text unchanged, as a new string.
 */
#include "textnorm/src/itn/zh/Passes.h"

namespace textnorm::itn::zh::word {

std::string process(std::string_view text) { return std::string(text); }

}  // namespace textnorm::itn::zh::word
