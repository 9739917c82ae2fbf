/*
 * Builds Sortformer whole-file presets and derives timing from them. make and offlineV2_1 start
 * from the member defaults and change only precision and overlap. validate checks the settings
 * against a default-constructed instance, which holds the fixed mel front-end values.
 */
#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerConfig.h"

#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"

#include <string>

namespace tessaro {

OfflineSortformerConfig OfflineSortformerConfig::make(ModelNames::Sortformer::ModelPrecision precision,
                                                      int overlapOutputFrames) {
  OfflineSortformerConfig config;
  config.precision = precision;
  config.overlapOutputFrames = overlapOutputFrames;
  return config;
}

OfflineSortformerConfig OfflineSortformerConfig::offlineV2_1() {
  // Every other field keeps its member default.
  return make(ModelNames::Sortformer::ModelPrecision::fp16, 100);
}

float OfflineSortformerConfig::frameDurationSeconds() const {
  // With the defaults: 8 × 160 / 16000 = 0.08 seconds per output frame.
  return static_cast<float>(subsamplingFactor) * static_cast<float>(melStride) / static_cast<float>(sampleRate);
}

int64_t OfflineSortformerConfig::windowMelFrames() const {
  // 384 output frames × 8 = 3072 mel frames per window.
  return static_cast<int64_t>(windowOutputFrames) * subsamplingFactor;
}

void OfflineSortformerConfig::validate() const {
  // The expected front-end values are the member initializers, so editing a default also changes
  // what validate accepts.
  const OfflineSortformerConfig fixed;
  const auto differs = [](const char* field, int value, int expected) {
    return SortformerError::configurationError(std::string(field) + " " + std::to_string(value) +
                                               " differs from the mel front end's " + std::to_string(expected));
  };
  // The mel fields are checked before the range checks, and the first mismatch found is the one
  // reported.
  if (melFeatures != fixed.melFeatures) throw differs("melFeatures", melFeatures, fixed.melFeatures);
  if (sampleRate != fixed.sampleRate) throw differs("sampleRate", sampleRate, fixed.sampleRate);
  if (melWindow != fixed.melWindow) throw differs("melWindow", melWindow, fixed.melWindow);
  if (melStride != fixed.melStride) throw differs("melStride", melStride, fixed.melStride);
  const auto belowOne = [](const char* field, int value) {
    return SortformerError::configurationError(std::string(field) + " " + std::to_string(value) +
                                               " must be at least 1");
  };
  if (windowOutputFrames < 1) throw belowOne("windowOutputFrames", windowOutputFrames);
  if (subsamplingFactor < 1) throw belowOne("subsamplingFactor", subsamplingFactor);
  if (numSpeakers < 1) throw belowOne("numSpeakers", numSpeakers);
}

}  // namespace tessaro
