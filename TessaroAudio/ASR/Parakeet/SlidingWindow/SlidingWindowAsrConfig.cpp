/*
 * Builds the sliding-window presets, converts lengths in seconds to 16 kHz sample counts, and
 * checks that a configuration gives windows the model can take. samplesOf bounds every conversion,
 * so windowSamples and validate can add three lengths without overflow. validate refuses lengths
 * that are non-finite, negative or oversized before it sums them.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrConfig.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrError.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessaro {

namespace {

// Lengths whose sample counts stay far inside an int64 even when three are added.
constexpr double largestSeconds = 1e12;

}  // namespace

SlidingWindowAsrConfig SlidingWindowAsrConfig::custom(double chunkDuration, double confirmationThreshold) {
  SlidingWindowAsrConfig config;
  config.chunkSeconds = chunkDuration;
  // Example: chunkDuration 11 gives a 1.0 s hypothesis chunk, and 1.5 gives 0.75 s; the other
  // fields keep their member defaults.
  config.hypothesisChunkSeconds = std::min(chunkDuration * 0.5, 1.0);
  config.confirmationThreshold = confirmationThreshold;
  return config;
}

const SlidingWindowAsrConfig& SlidingWindowAsrConfig::defaultConfig() {
  static const SlidingWindowAsrConfig config{};
  return config;
}

const SlidingWindowAsrConfig& SlidingWindowAsrConfig::streaming() {
  // Fields in declaration order: the same as the default except for a 1.0 s hypothesis chunk and a
  // 0.80 confirmation threshold.
  static const SlidingWindowAsrConfig config{11.0, 1.0, 2.0, 2.0, 10.0, 0.80, std::nullopt, std::nullopt};
  return config;
}

SlidingWindowAsrConfig SlidingWindowAsrConfig::applying(TdtConfig config) const {
  SlidingWindowAsrConfig copy = *this;
  copy.tdtConfig = std::move(config);
  return copy;
}

SlidingWindowAsrConfig SlidingWindowAsrConfig::applying(std::optional<Language> newLanguage) const {
  SlidingWindowAsrConfig copy = *this;
  copy.language = newLanguage;
  return copy;
}

int64_t SlidingWindowAsrConfig::samplesOf(double seconds) {
  // Values outside the representable range are refused by validate(); here
  // they are held at the bound so that reading them is never undefined.
  if (std::isnan(seconds)) return 0;
  // The bound is 1.6e16 samples, so three clamped lengths sum to under 5e16, well inside int64.
  // Truncation then drops the fraction: 2.5 s becomes 40000 and 0.00005 s becomes 0.
  const double samples = std::clamp(seconds * static_cast<double>(sampleRate), -largestSeconds * sampleRate,
                                    largestSeconds * sampleRate);
  return static_cast<int64_t>(samples);
}

int64_t SlidingWindowAsrConfig::windowSamples() const {
  // The default lengths give 32000 + 176000 + 32000 = 240000 samples, exactly the maximum.
  return samplesOf(leftContextSeconds) + samplesOf(chunkSeconds) + samplesOf(rightContextSeconds);
}

ASRConfig SlidingWindowAsrConfig::asrConfig() const {
  const ASRConfig& base = ASRConfig::defaultConfig();
  // Without decoding settings the shared default is returned as it is; otherwise every other
  // setting is taken from it.
  if (!tdtConfig) return base;
  return ASRConfig(base.sampleRate(), *tdtConfig, base.encoderHiddenSize(), base.parallelChunkConcurrency(),
                   base.streamingEnabled(), base.streamingThreshold(), base.melChunkContextOverride(),
                   base.dualDecodeArbitration(), base.seamGapRepair(), base.seamGapRepairMinGapSeconds());
}

void SlidingWindowAsrConfig::validate() const {
  auto refuse = [](const std::string& field, double value, const std::string& need) {
    throw SlidingWindowAsrError::invalidConfiguration(field + " = " + doubleText(value) + " " + need);
  };
  // The chunk must come to at least one whole sample: 1/16000 s passes, while anything shorter
  // truncates to zero and is refused, as is any negative chunk.
  if (!std::isfinite(chunkSeconds) || chunkSeconds > largestSeconds || samplesOf(chunkSeconds) < 1)
    refuse("chunkSeconds", chunkSeconds, "must be finite and at least one sample long");
  const std::pair<const char*, double> contexts[] = {{"leftContextSeconds", leftContextSeconds},
                                                     {"rightContextSeconds", rightContextSeconds}};
  for (const auto& [field, value] : contexts)
    if (!std::isfinite(value) || value < 0 || value > largestSeconds)
      refuse(field, value, "must be finite and not negative");

  // Summed only after each part passed its own check; the default 15 s window equals the maximum
  // and passes, because the test is strictly greater.
  const int64_t samples = windowSamples();
  if (samples > maximumWindowSamples) {
    const double sum = leftContextSeconds + chunkSeconds + rightContextSeconds;
    throw SlidingWindowAsrError::invalidConfiguration(
        "leftContextSeconds + chunkSeconds + rightContextSeconds = " + doubleText(sum) + "s (" +
        std::to_string(samples) + " samples) exceeds the model's maximum input of " + doubleText(15.0) + "s (" +
        std::to_string(maximumWindowSamples) + " samples at 16 kHz)");
  }
}

}  // namespace tessaro
