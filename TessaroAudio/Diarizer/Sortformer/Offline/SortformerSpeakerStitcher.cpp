/*
 * Finds which slot of a new window continues which global slot. alignment builds an n×n similarity
 * matrix from the overlapping frames. It then tries every permutation depth-first through Search,
 * which holds the current arrangement and the best one so far. The best permutation is inverted
 * into window-slot-to-global-slot form. The search visits n! permutations, 24 for four slots.
 */
#include "TessaroAudio/Diarizer/Sortformer/Offline/SortformerSpeakerStitcher.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace tessaro::SortformerSpeakerStitcher {

namespace {

// current is rearranged in place by swaps; best and bestScore keep the highest scoring
// arrangement. bestScore starts at the lowest float, so the identity, visited first, is always
// taken at first.
struct Search {
  const std::vector<float>& similarity;
  int64_t n;
  std::vector<int64_t> current;
  std::vector<int64_t> best;
  float bestScore = std::numeric_limits<float>::lowest();
};

// Depth-first over the permutations by swaps, so the identity comes first.
void permute(Search& search, int64_t depth) {
  if (depth == search.n) {
    float score = 0;
    for (int64_t a = 0; a < search.n; ++a)
      score += search.similarity[static_cast<std::size_t>(a * search.n + search.current[static_cast<std::size_t>(a)])];
    // Strict comparison keeps the earlier permutation on ties.
    if (score > search.bestScore) {
      search.bestScore = score;
      search.best = search.current;
    }
    return;
  }
  // i == 0 recurses without swapping. Each swap is undone after recursion, so current is restored
  // for the next branch.
  for (int64_t i = 0; depth + i < search.n; ++i) {
    if (i == 0) {
      permute(search, depth + 1);
      continue;
    }
    auto& p = search.current;
    std::swap(p[static_cast<std::size_t>(depth)], p[static_cast<std::size_t>(depth + i)]);
    permute(search, depth + 1);
    std::swap(p[static_cast<std::size_t>(depth)], p[static_cast<std::size_t>(depth + i)]);
  }
}

}  // namespace

std::vector<int64_t> alignment(std::span<const float> global, std::span<const float> window, int64_t frames,
                               int64_t numSpeakers) {
  std::vector<int64_t> identity(static_cast<std::size_t>(std::max<int64_t>(numSpeakers, 0)));
  std::iota(identity.begin(), identity.end(), 0);
  if (frames <= 0 || numSpeakers <= 0) return identity;
  const auto needed = static_cast<std::size_t>(frames * numSpeakers);
  if (global.size() < needed || window.size() < needed) return identity;

  const int64_t n = numSpeakers;
  std::vector<float> similarity(static_cast<std::size_t>(n * n), 0.0f);
  for (int64_t t = 0; t < frames; ++t) {
    for (int64_t a = 0; a < n; ++a) {
      const float g = global[static_cast<std::size_t>(t * n + a)];
      // A zero global value adds nothing to any entry of its row, so it is skipped.
      if (g == 0.0f) continue;
      for (int64_t b = 0; b < n; ++b)
        similarity[static_cast<std::size_t>(a * n + b)] += g * window[static_cast<std::size_t>(t * n + b)];
    }
  }

  Search search{similarity, n, identity, identity};
  permute(search, 0);
  std::vector<int64_t> result(static_cast<std::size_t>(n));
  // best[a] is the window slot matched to global slot a; inverting it gives result[window slot] =
  // global slot. With three slots, best {1, 2, 0} becomes {2, 0, 1}.
  for (int64_t a = 0; a < n; ++a) result[static_cast<std::size_t>(search.best[static_cast<std::size_t>(a)])] = a;
  return result;
}

}  // namespace tessaro::SortformerSpeakerStitcher
