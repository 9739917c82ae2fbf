#pragma once
// Aligns a Sortformer window's speaker slots with the slots already written:
// the model numbers its slots afresh in every window, so the overlap decides
// which window slot continues which global slot.

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro::SortformerSpeakerStitcher {

// For `frames` frame-major frames of `numSpeakers` values in both arrays, the
// permutation p maximising Σ_a Σ_t global[t][a] × window[t][p[a]] (the
// identity wins ties, then earlier permutations in the search order),
// returned as result[window slot] = global slot. The identity when there are
// no frames, no slots or either array is too short.
std::vector<int64_t> alignment(std::span<const float> global, std::span<const float> window, int64_t frames,
                               int64_t numSpeakers);

}  // namespace tessaro::SortformerSpeakerStitcher
