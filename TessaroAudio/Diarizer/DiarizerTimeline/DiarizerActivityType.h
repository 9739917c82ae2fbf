#pragma once
// How the timeline turns each active frame's probability into the value a
// segment's activity averages: the probability itself, or its log-odds.

#include <cmath>

namespace tessaro {

enum class DiarizerActivityType { sigmoids, logits };

// The log-odds clamp bounds, as 32-bit floats (not symmetric around 0.5).
inline constexpr float logitLowerBound = 1e-6f;
inline constexpr float logitUpperBound = 0.999999f;

// sigmoids: the identity. logits: ln(x ÷ (1 − x)) after clamping x to
// [1e-6, 0.999999]; NaN stays NaN.
inline float evaluateActivity(DiarizerActivityType type, float probability) {
  if (type == DiarizerActivityType::sigmoids || std::isnan(probability)) return probability;
  float x = probability;
  if (x <= logitLowerBound) x = logitLowerBound;
  if (x > logitUpperBound) x = logitUpperBound;
  return std::log(x / (1 - x));
}

using DiarizerEvaluationFunction = float (*)(float);

// The evaluation function of a type as a plain function.
DiarizerEvaluationFunction evaluationFunction(DiarizerActivityType type);

}  // namespace tessaro
