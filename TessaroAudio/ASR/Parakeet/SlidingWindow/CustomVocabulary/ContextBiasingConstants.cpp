/*
 * Picks the rescorer's similarity floor from the vocabulary size, and reads five tuning values
 * from an environment, falling back to fixed defaults. Each default getter asks the environment
 * again on every call, so a changed variable takes effect at the next call. Each getter goes
 * through one of three strict parsers. The float parser converts text in a "C" locale that is
 * created once and shared by all calls.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"

#include "TessaroAudio/Shared/DecimalText.h"
#include "TessaroAudio/Shared/EnvironmentOverrides.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tessaro {

namespace {

constexpr const char* taperPivotVariable = "TESSARO_CBW_TAPER_PIVOT";
constexpr const char* taperExponentVariable = "TESSARO_CBW_TAPER_EXP";
constexpr const char* rescueMinSimilarityVariable = "TESSARO_SPOTTER_MIN_SIM";
constexpr const char* rescueMultiWordMinSimilarityVariable = "TESSARO_SPOTTER_MIN_SIM_MULTI";
constexpr const char* rescueEnabledVariable = "TESSARO_SPOTTER_RESCUE";

// Similarity floors for vocabularies above largeVocabThreshold and above extraLargeVocabThreshold;
// smaller vocabularies use minSimilarityFloor.
constexpr float largeVocabMinSimilarity = 0.55f;
constexpr float extraLargeVocabMinSimilarity = 0.60f;
constexpr float vocabSizeTierCbw = 4.5f;

// The "C" locale, made once, so a decimal point is "." whatever the process locale says.
locale_t cLocale() {
  // This function-local static is set up exactly once, even if the first calls come from several
  // threads at once, and it is never freed. If newlocale fails it stays null, and envFloat then
  // rejects every value.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

ContextBiasingConstants::VocabSizeConfig ContextBiasingConstants::rescorerConfig(std::int64_t forVocabSize) {
  // Both comparisons are strict, so exactly 100 terms falls into the 0.55 tier and exactly 10
  // terms into the minSimilarityFloor tier.
  if (forVocabSize > extraLargeVocabThreshold) return {extraLargeVocabMinSimilarity, vocabSizeTierCbw};
  if (forVocabSize > largeVocabThreshold) return {largeVocabMinSimilarity, vocabSizeTierCbw};
  return {minSimilarityFloor, vocabSizeTierCbw};
}

std::optional<std::int64_t> ContextBiasingConstants::envInt(const platform::Environment& environment,
                                                            const std::string& name) {
  const auto value = environment.get(name);
  if (!value) return std::nullopt;
  return parseDecimalInt64(*value);
}

std::optional<float> ContextBiasingConstants::envFloat(const platform::Environment& environment,
                                                       const std::string& name) {
  const auto value = environment.get(name);
  if (!value || value->empty()) return std::nullopt;
  // strtof_l would itself skip leading white space, so a leading blank or NUL is refused here to
  // keep the whole value strict: " 1.5" gives nullopt while "1.5" gives 1.5.
  switch (value->front()) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': case '\0': return std::nullopt;
    default: break;
  }
  const locale_t locale = cLocale();
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  char* end = nullptr;
  const float result = strtof_l(value->c_str(), &end, locale);
  // An embedded NUL stops the conversion early and counts as trailing text.
  if (end != value->c_str() + value->size()) return std::nullopt;
  // Text such as "1e99" converts to infinity and "nan" converts to NaN; both are refused, so the
  // caller's default applies.
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

std::optional<bool> ContextBiasingConstants::envBool(const platform::Environment& environment,
                                                     const std::string& name) {
  const auto value = environment.get(name);
  if (!value) return std::nullopt;
  return parseFlag(*value);
}

std::int64_t ContextBiasingConstants::defaultShortTermCbwTaperPivot(const platform::Environment& environment) {
  // An absent or unparsable variable leaves the pivot at 1.
  return envInt(environment, taperPivotVariable).value_or(1);
}

float ContextBiasingConstants::defaultShortTermCbwTaperExponent(const platform::Environment& environment) {
  return envFloat(environment, taperExponentVariable).value_or(2.0f);
}

float ContextBiasingConstants::defaultSpotterRescueMinSimilarity(const platform::Environment& environment) {
  return envFloat(environment, rescueMinSimilarityVariable).value_or(0.0f);
}

float ContextBiasingConstants::defaultSpotterRescueMultiWordMinSimilarity(const platform::Environment& environment) {
  return envFloat(environment, rescueMultiWordMinSimilarityVariable).value_or(0.0f);
}

bool ContextBiasingConstants::defaultSpotterRescueEnabled(const platform::Environment& environment) {
  // Spotter rescue stays on unless the variable parses as a false flag.
  return envBool(environment, rescueEnabledVariable).value_or(true);
}

}  // namespace tessaro
