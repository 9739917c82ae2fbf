#pragma once
// A reference for the keyword alignment: every CTC alignment enumerated, on
// matrices small enough for that, with random continuous matrices and token
// lists (wildcards included) to run it on.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcDPAlgorithm.h"

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace tessaro::test {

using LogProbs = CtcDPAlgorithm::LogProbs;
constexpr float unreachable = CtcDPAlgorithm::unreachable;

// Every CTC alignment, enumerated: a path starts on the first symbol at some
// frame, moves by stay, advance or (where CTC allows) skip, and is scored by
// summing its emissions from the left, as the alignment does. For each end
// row and column it keeps the best score reaching the symbol's state and the
// blank after it, and every (start, last emission) of a path with that score.
struct BruteForce {
  struct Best {
    float score = unreachable;
    std::set<std::pair<std::int64_t, std::int64_t>> spans;
    void offer(float value, std::int64_t start, std::int64_t last) {
      if (value > score) {
        score = value;
        spans.clear();
      }
      if (value == score) spans.insert({start, last});
    }
  };

  const LogProbs& logProbs;
  std::vector<std::int64_t> tokens;
  std::int64_t blankId;
  // best[t][s]: paths over the frames before row t ending in state s.
  std::vector<std::vector<Best>> best;

  BruteForce(const LogProbs& matrix, std::vector<std::int64_t> keyword, std::int64_t blank)
      : logProbs(matrix), tokens(std::move(keyword)), blankId(blank) {
    const std::size_t states = 2 * tokens.size() + 1;
    best.assign(logProbs.size() + 1, std::vector<Best>(states));
    for (std::size_t a = 0; a < logProbs.size(); ++a) walk(a, 1, 0.0f, static_cast<std::int64_t>(a), 0);
  }

  float emission(std::size_t frame, std::size_t state) const {
    const auto& row = logProbs[frame];
    const auto width = static_cast<std::int64_t>(row.size());
    if (state % 2 == 0) return blankId >= 0 && blankId < width ? row[static_cast<std::size_t>(blankId)] : 0.0f;
    const std::int64_t id = tokens[state / 2];
    if (id == -1) return 0.0f;
    return id >= 0 && id < width ? row[static_cast<std::size_t>(id)] : unreachable;
  }

  bool skipAllowed(std::size_t state) const {
    if (state < 2 || state % 2 == 0) return false;
    const std::int64_t here = tokens[state / 2], before = tokens[state / 2 - 1];
    if (here == -1) return before != -1;
    return before == -1 || before != here;
  }

  void walk(std::size_t frame, std::size_t state, float before, std::int64_t start, std::int64_t last) {
    if (before <= CtcDPAlgorithm::unreachableThreshold) return;
    const float score = emission(frame, state) + before;
    if (state % 2 == 1) last = static_cast<std::int64_t>(frame) + 1;
    best[frame + 1][state].offer(score, start, last);
    if (frame + 1 == logProbs.size()) return;
    walk(frame + 1, state, score, start, last);
    if (state + 1 < best[0].size()) walk(frame + 1, state + 1, score, start, last);
    if (state + 2 < best[0].size() && skipAllowed(state + 2)) walk(frame + 1, state + 2, score, start, last);
  }

  // What the tables hold for row t, column i ≥ 1.
  const Best& cell(std::size_t t, std::size_t i) const {
    const Best& symbol = best[t][2 * i - 1];
    const Best& blank = best[t][2 * i];
    return symbol.score >= blank.score ? symbol : blank;
  }
};

// Continuous values, so that alignments without wildcards never tie.
inline LogProbs randomMatrix(std::mt19937& random, std::size_t frames, std::size_t width) {
  std::uniform_real_distribution<float> value(-8.0f, -0.01f);
  LogProbs matrix(frames, std::vector<float>(width));
  for (auto& row : matrix)
    for (float& entry : row) entry = value(random);
  return matrix;
}

inline std::vector<std::int64_t> randomTokens(std::mt19937& random, std::size_t count) {
  std::vector<std::int64_t> tokens(count);
  for (auto& token : tokens) token = static_cast<std::int64_t>(random() % 4) - 1;  // -1 (wildcard), 0, 1, 2
  return tokens;
}

}  // namespace tessaro::test
