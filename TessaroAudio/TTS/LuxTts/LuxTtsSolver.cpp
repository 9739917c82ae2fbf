/*
 * Pure helpers for LuxTTS synthesis sizing and stepping, sharing no state.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsSolver.h"

#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"

#include <cmath>

namespace tessaro::LuxTtsSolver {

double generatedFrames(int64_t promptFrames, int64_t promptTokenCount, int64_t textTokenCount, double speed) {
  // For example, 94 prompt frames, 20 prompt tokens, 30 text tokens and speed 1 give 94/20 = 4.7,
  // times 30 = 141, so 141 frames. At speed 1.5 this becomes 141/1.5 = 94.
  return std::ceil(static_cast<double>(promptFrames) / static_cast<double>(promptTokenCount) *
                   static_cast<double>(textTokenCount) / speed);
}

int64_t featuresLength(int64_t promptFrames, int64_t promptTokenCount, int64_t textTokenCount, double speed) {
  return promptFrames +
         static_cast<int64_t>(generatedFrames(promptFrames, promptTokenCount, textTokenCount, speed));
}

std::vector<double> timeSteps(int numSteps, double tShift) {
  std::vector<double> points;
  points.reserve(static_cast<std::size_t>(numSteps) + 1);
  for (int i = 0; i <= numSteps; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(numSteps);
    // A shift below 1 crowds the points toward 0. With s = 0.5 and 4 steps the points are 0,
    // 0.143, 0.333, 0.6 and 1.
    points.push_back(tShift * u / (1.0 + (tShift - 1.0) * u));
  }
  return points;
}

std::vector<int> tokensIndex(int tokensCount, int featuresLength) {
  // For example, 3 tokens over 10 frames give per = 3: the index runs 0,0,0,1,1,1,2,2,2,3, and
  // frame 9 goes to the pad slot.
  const int per = featuresLength / tokensCount;
  if (per < 1) throw LuxTtsError::degenerateDuration(featuresLength, tokensCount);
  std::vector<int> index(static_cast<std::size_t>(featuresLength), tokensCount);
  const int owned = tokensCount * per;
  for (int p = 0; p < owned; ++p) index[static_cast<std::size_t>(p)] = p / per;
  return index;
}

std::vector<double> anchorEulerUpdate(const std::vector<double>& x, const std::vector<double>& v, double tCur,
                                      double tNext, bool isLast) {
  std::vector<double> next(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    // x + (1 − t)·v recovers the features, and x − t·v recovers the noise. The blend therefore
    // rebuilds the state at tNext as (1 − tNext)·noise + tNext·features.
    const double anchor = x[i] + (1.0 - tCur) * v[i];
    next[i] = isLast ? anchor : (1.0 - tNext) * (x[i] - tCur * v[i]) + tNext * anchor;
  }
  return next;
}

}  // namespace tessaro::LuxTtsSolver
