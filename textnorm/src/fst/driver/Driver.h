#pragma once

// The grammar route for one language: classify the text into tagged tokens,
// verbalize each token, join, post-process, and give the input's spacing
// around punctuation back.

#include "textnorm/src/fst/Grammar.h"

#include <string>
#include <string_view>

namespace textnorm::fst::driver {

// `text` in spoken form. A text the classifier cannot read comes back
// unchanged; a token that no serialisation verbalizes is spoken as nothing;
// a text the post grammar (if any) cannot read stays as it was. `joiner` is
// put between spoken tokens (" ", or nothing for languages written without
// spaces). Throws only what engine::apply throws.
std::string normalize(const Grammar& classify, const Grammar& verbalize, const Grammar* post, std::string_view text,
                      std::string_view joiner);

}  // namespace textnorm::fst::driver
