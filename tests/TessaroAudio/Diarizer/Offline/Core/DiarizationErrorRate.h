#pragma once
// The diarization error rate of speaker turns against a reference timeline:
// frames of 10 ms, no collar, overlapping speech counted, and the mapping of
// found speakers onto reference speakers that makes the most frames right.
// (missed + false alarm + confused speaker time) / reference speaker time.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace tessaro::test {

struct ScoredTurn {
  std::string speaker;
  double startSeconds = 0;
  double endSeconds = 0;
};

inline double diarizationErrorRate(const std::vector<ScoredTurn>& reference, const std::vector<ScoredTurn>& hypothesis,
                                   double frameSeconds = 0.01) {
  const auto indexSpeakers = [](const std::vector<ScoredTurn>& turns) {
    std::map<std::string, int> index;
    for (const auto& turn : turns) index.try_emplace(turn.speaker, static_cast<int>(index.size()));
    return index;
  };
  const auto refIndex = indexSpeakers(reference);
  const auto hypIndex = indexSpeakers(hypothesis);
  double end = 0;
  for (const auto& turn : reference) end = std::max(end, turn.endSeconds);
  for (const auto& turn : hypothesis) end = std::max(end, turn.endSeconds);
  const auto frames = static_cast<int64_t>(std::ceil(end / frameSeconds));

  // Per frame, a bit per speaker that talks.
  const auto activity = [&](const std::vector<ScoredTurn>& turns, const std::map<std::string, int>& index) {
    std::vector<uint32_t> bits(static_cast<std::size_t>(frames), 0);
    for (const auto& turn : turns) {
      const auto first = static_cast<int64_t>(std::llround(turn.startSeconds / frameSeconds));
      const auto last = std::min<int64_t>(frames, std::llround(turn.endSeconds / frameSeconds));
      for (int64_t f = std::max<int64_t>(first, 0); f < last; ++f) bits[f] |= 1u << index.at(turn.speaker);
    }
    return bits;
  };
  const auto ref = activity(reference, refIndex);
  const auto hyp = activity(hypothesis, hypIndex);

  // Frames where reference speaker r and found speaker h both talk.
  const int R = static_cast<int>(refIndex.size());
  const int H = static_cast<int>(hypIndex.size());
  std::vector<std::vector<int64_t>> together(H, std::vector<int64_t>(R, 0));
  int64_t referenceTime = 0;
  int64_t errorBase = 0;
  for (int64_t f = 0; f < frames; ++f) {
    const int nRef = std::popcount(ref[f]);
    const int nHyp = std::popcount(hyp[f]);
    referenceTime += nRef;
    errorBase += std::max(nRef, nHyp);
    for (int h = 0; h < H; ++h) {
      if (!(hyp[f] >> h & 1u)) continue;
      for (int r = 0; r < R; ++r) together[h][r] += ref[f] >> r & 1u;
    }
  }
  // Best one-to-one mapping by trying every order of the reference speakers
  // (a few speakers only); found speakers past R stay unmapped.
  std::vector<int> order(std::max(R, H));
  std::iota(order.begin(), order.end(), 0);
  int64_t bestCorrect = 0;
  do {
    int64_t correct = 0;
    for (int h = 0; h < H; ++h) {
      if (order[h] < R) correct += together[h][order[h]];
    }
    bestCorrect = std::max(bestCorrect, correct);
  } while (std::next_permutation(order.begin(), order.end()));
  return referenceTime > 0 ? static_cast<double>(errorBase - bestCorrect) / static_cast<double>(referenceTime) : 0.0;
}

}  // namespace tessaro::test
