#pragma once

// Spacing around ASCII punctuation brought back in line with the input: the
// grammars write marks as tokens between spaces ('He said : " hi "'), while
// the input decides whether a mark stood against its neighbours
// ('He said: "hi"').

#include <string>
#include <string_view>

namespace textnorm::fst::driver {

// `output` with the spaces beside each ASCII punctuation mark (U+0021..U+002F,
// U+003A..U+0040, U+005B..U+0060, U+007B..U+007E) set as beside the matching
// mark of `input`, marks matched in order. When a mark occurs as often in
// both, every occurrence is matched; otherwise only occurrences with a
// matching neighbour on one side. Runs of spaces (U+0020) become one; the
// result is not trimmed.
std::string post_process_punct(std::string_view input, std::string_view output);

}  // namespace textnorm::fst::driver
