/*
 * The word pass returns its input unchanged, copied into a string.
 */
#include "textnorm/src/itn/hi/Passes.h"

namespace textnorm::itn::hi::word {

std::string process(std::string_view text) { return std::string(text); }

}  // namespace textnorm::itn::hi::word
