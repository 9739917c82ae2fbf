// Aligning a window's speaker slots with the global slots on the overlap.

#include "TessaroAudio/Diarizer/Sortformer/Offline/SortformerSpeakerStitcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace tessaro;

namespace {

// Window values whose slot perm[g] holds global slot g's activity.
std::vector<float> permuted(const std::vector<float>& global, const std::vector<int64_t>& perm, int64_t n) {
  std::vector<float> window(global.size());
  for (std::size_t t = 0; t < global.size() / static_cast<std::size_t>(n); ++t)
    for (int64_t g = 0; g < n; ++g)
      window[t * n + static_cast<std::size_t>(perm[static_cast<std::size_t>(g)])] = global[t * n + g];
  return window;
}

}  // namespace

TEST(SortformerSpeakerStitcherTest, EveryPermutationOfFourSlotsIsFoundAgain) {
  const int64_t n = 4, frames = 40;
  std::mt19937 generator(5);
  std::uniform_real_distribution<float> noise(0.0f, 0.1f);
  std::vector<float> global(static_cast<std::size_t>(frames * n));
  for (int64_t t = 0; t < frames; ++t)
    for (int64_t g = 0; g < n; ++g)
      global[static_cast<std::size_t>(t * n + g)] = (t / 10 == g ? 0.9f : 0.0f) + noise(generator);

  std::vector<int64_t> perm{0, 1, 2, 3};
  int count = 0;
  do {
    const auto window = permuted(global, perm, n);
    const auto map = SortformerSpeakerStitcher::alignment(global, window, frames, n);
    // Window slot perm[g] is written into global slot g.
    for (int64_t g = 0; g < n; ++g) EXPECT_EQ(map[static_cast<std::size_t>(perm[static_cast<std::size_t>(g)])], g);
    ++count;
  } while (std::next_permutation(perm.begin(), perm.end()));
  EXPECT_EQ(count, 24);
}

TEST(SortformerSpeakerStitcherTest, TiesAndDegenerateInputsKeepTheIdentity) {
  const std::vector<int64_t> identity{0, 1, 2, 3};
  const std::vector<float> silent(40, 0.0f);
  std::vector<float> window(40, 0.0f);
  window[1] = 1.0f;
  window[6] = 1.0f;
  // A silent global overlap scores every permutation 0.
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(silent, window, 10, 4), identity);
  // Equal activity everywhere ties every permutation.
  const std::vector<float> flat(40, 0.5f);
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(flat, flat, 10, 4), identity);
  // No frames, no slots, too few values.
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(flat, window, 0, 4), identity);
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(flat, window, -3, 4), identity);
  EXPECT_TRUE(SortformerSpeakerStitcher::alignment(flat, window, 10, 0).empty());
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(std::vector<float>(39, 1.0f), window, 10, 4), identity);
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(flat, std::vector<float>(39, 1.0f), 10, 4), identity);
}

TEST(SortformerSpeakerStitcherTest, EarlierPermutationWinsATieAmongOthers) {
  // Global slot 0 agrees equally with window slots 1 and 2 and nothing
  // matches window slot 0: the swap (0 1), reached before (0 2), wins.
  const std::vector<float> global{1, 0, 0};
  const std::vector<float> window{0, 1, 1};
  EXPECT_EQ(SortformerSpeakerStitcher::alignment(global, window, 1, 3), (std::vector<int64_t>{1, 0, 2}));
}
