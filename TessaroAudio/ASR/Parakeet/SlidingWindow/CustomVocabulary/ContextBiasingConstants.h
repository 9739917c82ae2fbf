#pragma once
// The numbers of custom-vocabulary boosting (context biasing): CTC token ids,
// score and similarity thresholds, the context-biasing weight, vocabulary-size
// tiers, the rescorer's switches, and five tuning values the environment may
// override. Scores are natural-log probabilities; similarities lie in 0…1.

#include "platform/core/Environment.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaro {

struct ContextBiasingConstants {
  ContextBiasingConstants() = delete;

  // Matches any frame in a keyword token sequence.
  static constexpr std::int64_t wildcardTokenId = -1;
  // The CTC blank of a 1024-token vocabulary (the blank follows the last token).
  static constexpr std::int64_t defaultBlankId = 1024;
  static constexpr float defaultMinSpotterScore = -15.0f;
  static constexpr float defaultMinVocabCtcScore = -12.0f;
  static constexpr float ctcTemperature = 1.0f;
  static constexpr float blankBias = 0.0f;
  static constexpr float minSimilarityFloor = 0.5f;
  static constexpr float defaultMinSimilarity = 0.52f;
  static constexpr float defaultMinCombinedConfidence = 0.54f;
  // Below this word-to-term length ratio a one-word match needs shortWordSimilarity.
  static constexpr float lengthRatioThreshold = 0.75f;
  static constexpr float shortWordSimilarity = 0.80f;
  // Demanded of a multi-word span that holds a stopword.
  static constexpr float stopwordSpanSimilarity = 0.85f;
  // Base context-biasing weight added to a term's CTC score.
  static constexpr float defaultCbw = 3.0f;
  static constexpr float defaultAlpha = 0.5f;
  // Seconds around a span when its CTC evidence is compared.
  static constexpr double defaultMarginSeconds = 0.1;
  // More terms than this make a large vocabulary (and no spotter rescue).
  static constexpr std::int64_t largeVocabThreshold = 10;
  static constexpr std::int64_t extraLargeVocabThreshold = 100;
  static constexpr std::int64_t baselineTokenCountForThreshold = 3;
  static constexpr float thresholdRelaxationPerToken = 1.0f;
  static constexpr std::int64_t defaultReferenceTokenCount = 3;
  static constexpr bool defaultUseAdaptiveThresholds = true;
  // Characters.
  static constexpr std::int64_t shortWordMaxLength = 4;
  static constexpr bool useBkTree = false;
  static constexpr std::int64_t bkTreeMaxDistance = 3;

  struct VocabSizeConfig {
    float minSimilarity = 0.0f;
    float cbw = 0.0f;
    bool operator==(const VocabSizeConfig&) const = default;
  };

  // 0.60 above 100 terms, 0.55 above 10, else 0.50; cbw 4.5 in every tier.
  static VocabSizeConfig rescorerConfig(std::int64_t forVocabSize);

  // Read from `environment` at every call; the default when the variable is
  // absent or does not parse.
  static std::int64_t defaultShortTermCbwTaperPivot(
      const platform::Environment& environment = platform::ProcessEnvironment::shared());
  static float defaultShortTermCbwTaperExponent(
      const platform::Environment& environment = platform::ProcessEnvironment::shared());
  static float defaultSpotterRescueMinSimilarity(
      const platform::Environment& environment = platform::ProcessEnvironment::shared());
  static float defaultSpotterRescueMultiWordMinSimilarity(
      const platform::Environment& environment = platform::ProcessEnvironment::shared());
  static bool defaultSpotterRescueEnabled(
      const platform::Environment& environment = platform::ProcessEnvironment::shared());

  // The strict parsers behind those values (the rescorer's configuration
  // reads the same variables through them). Each answers nullopt for an
  // absent variable and, silently, for one that does not parse:
  // - envInt: the whole value is an optional "+" or "-" and ASCII digits,
  //   within the signed 64-bit range;
  // - envFloat: the whole value is consumed by the C library's conversion in
  //   the "C" locale, with no leading white space or NUL; the result must be
  //   finite, since a NaN or infinite floor or exponent would silently
  //   disable what it tunes;
  // - envBool: "1", "true", "yes", "on" / "0", "false", "no", "off" in any case.
  static std::optional<std::int64_t> envInt(const platform::Environment& environment, const std::string& name);
  static std::optional<float> envFloat(const platform::Environment& environment, const std::string& name);
  static std::optional<bool> envBool(const platform::Environment& environment, const std::string& name);
};

}  // namespace tessaro
