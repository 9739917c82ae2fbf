#pragma once
// Tells the items of a dictated list from a decoder loop. Both look like a
// stretch of words followed by near-copies of itself, but a loop re-emits the
// words it has already produced, while a list puts a new word in one place of
// every item: "the first step … the door", "the second step … the window",
// "the third step … the box".

#include <string>
#include <vector>

namespace tolvane::RepetitionGuard {

// True when some word of the first copy is replaced, in every further copy,
// by a word that no other copy has in that place: a slot that each item fills
// with something new. Places are matched through the least-edit alignment of
// each copy with the first. A place where any copy has no word, or where a
// word comes back ("very soon", "quite soon", "very soon"), is no slot, so an
// exact or wandering repetition is never a list. Fewer than two copies are
// no list.
bool isParallelList(const std::vector<std::vector<std::string>>& copies);

}  // namespace tolvane::RepetitionGuard
