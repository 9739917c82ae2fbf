#pragma once
// The rescorer's tuning: how the context-biasing weight scales with a term's
// CTC token count, and the similarity floors of the spotter rescue. Five of
// the values may be overridden through the environment.

#include "platform/core/Environment.h"

#include <cstdint>

namespace tessaro {

struct VocabularyRescorerConfig {
  bool useAdaptiveThresholds = true;
  std::int64_t referenceTokenCount = 3;
  // Terms of fewer tokens than the pivot get a tapered weight; below 2 no taper.
  std::int64_t shortTermCbwTaperPivot = 1;
  float shortTermCbwTaperExponent = 2.0f;
  float spotterRescueMinSimilarity = 0.0f;
  float spotterRescueMultiWordMinSimilarity = 0.0f;
  bool spotterRescueEnabled = true;

  bool operator==(const VocabularyRescorerConfig&) const = default;

  // The preset over the process environment, read once on first use (later
  // changes of the environment are not seen). Thread-safe.
  static const VocabularyRescorerConfig& defaultConfig();
  // The same preset over any environment: "TESSARO_CBW_TAPER_PIVOT",
  // "TESSARO_CBW_TAPER_EXP", "TESSARO_SPOTTER_MIN_SIM",
  // "TESSARO_SPOTTER_MIN_SIM_MULTI" and "TESSARO_SPOTTER_RESCUE"; a variable
  // that is absent or does not parse leaves the field's default.
  static VocabularyRescorerConfig fromEnvironment(const platform::Environment& environment);

  // The weight a term of `tokenCount` CTC tokens gets from `baseCbw`: tapered
  // below the pivot, grown by 1 + 0.3 · log2(n / reference) above the
  // reference count, unchanged otherwise or when adaptive thresholds are off.
  float adaptiveCbw(float baseCbw, std::int64_t tokenCount) const;
};

// A span of several words needs at least this similarity, whatever its term
// or the vocabulary allows.
inline constexpr float multiWordSimilarityFloor = 0.55f;

}  // namespace tessaro
