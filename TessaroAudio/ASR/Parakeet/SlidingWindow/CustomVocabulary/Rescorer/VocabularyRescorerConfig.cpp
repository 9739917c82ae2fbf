/*
 * Builds the rescorer config's defaults from the process environment once, and turns a base
 * context-biasing weight into one adapted to a term's token count. Terms shorter than the taper
 * pivot get a weight reduced by a power of their length fraction. Terms longer than the reference
 * count get a logarithmic boost. All others keep the base weight.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorerConfig.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

// This is a function-local static, so the environment is read on the first call only. Later
// changes to the environment are not seen.
const VocabularyRescorerConfig& VocabularyRescorerConfig::defaultConfig() {
  static const VocabularyRescorerConfig config = fromEnvironment(platform::ProcessEnvironment::shared());
  return config;
}

VocabularyRescorerConfig VocabularyRescorerConfig::fromEnvironment(const platform::Environment& environment) {
  VocabularyRescorerConfig config;
  config.shortTermCbwTaperPivot = ContextBiasingConstants::defaultShortTermCbwTaperPivot(environment);
  config.shortTermCbwTaperExponent = ContextBiasingConstants::defaultShortTermCbwTaperExponent(environment);
  config.spotterRescueMinSimilarity = ContextBiasingConstants::defaultSpotterRescueMinSimilarity(environment);
  config.spotterRescueMultiWordMinSimilarity =
      ContextBiasingConstants::defaultSpotterRescueMultiWordMinSimilarity(environment);
  config.spotterRescueEnabled = ContextBiasingConstants::defaultSpotterRescueEnabled(environment);
  return config;
}

float VocabularyRescorerConfig::adaptiveCbw(float baseCbw, std::int64_t tokenCount) const {
  if (!useAdaptiveThresholds) return baseCbw;
  // For example, with pivot 4 and exponent 2, a 1-token term has fraction 0.25 and gets 0.0625 of
  // the weight. A pivot below 2 disables the taper. Zero tokens count as one.
  if (shortTermCbwTaperPivot >= 2 && tokenCount < shortTermCbwTaperPivot) {
    const float fraction =
        static_cast<float>(std::max<std::int64_t>(tokenCount, 1)) / static_cast<float>(shortTermCbwTaperPivot);
    return baseCbw * std::pow(fraction, shortTermCbwTaperExponent);
  }
  if (tokenCount > referenceTokenCount) {
    // A real ratio: 4 tokens over a reference of 3 grow the weight, not 1.
    const float ratio = static_cast<float>(tokenCount) / static_cast<float>(referenceTokenCount);
    // For example, 6 tokens over a reference of 3 give ratio 2 and log2 1, so the weight is
    // multiplied by 1.3.
    return baseCbw * (1.0f + 0.3f * std::log2(ratio));
  }
  return baseCbw;
}

}  // namespace tessaro
