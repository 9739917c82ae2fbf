#pragma once
// The settings of the energy gate that lets the multilingual chunk pipeline
// skip silent chunks: an RMS threshold (0 turns the gate off) and how many
// low chunks in a row pass before the gate starts skipping. Read from the
// environment once per process; tests read them from an environment of
// their own.

#include "platform/core/Environment.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaro {

struct NemotronMultilingualEnergyGate {
  static constexpr const char* thresholdVariable = "TESSAROAUDIO_VAD_RMS_THRESHOLD";
  static constexpr const char* hangoverVariable = "TESSAROAUDIO_VAD_HANGOVER_CHUNKS";

  float rmsThreshold = 0.0f;
  std::int64_t hangoverChunks = 2;

  // The whole value as a C-locale floating-point number strictly between 0
  // and 1; 0 for no value, anything else (leading white space, trailing
  // characters, the empty text) or a value outside the interval.
  static float parseRmsThreshold(const std::optional<std::string>& value);
  // The whole value as a base-10 integer with an optional sign, when at
  // least 1; 2 for no value, anything else or a value below 1.
  static std::int64_t parseHangoverChunks(const std::optional<std::string>& value);

  static NemotronMultilingualEnergyGate read(const platform::Environment& environment);
  // The process environment's settings, read on first use and then fixed.
  static const NemotronMultilingualEnergyGate& processSettings();

  bool operator==(const NemotronMultilingualEnergyGate&) const = default;
};

}  // namespace tessaro
