#pragma once
// The settings of the multilingual recognizer's blank-span rescue: the RMS
// level above which a rescue window counts as loud (0 or below turns span
// tracking off) and the switch that turns the rescue off. Read from the
// environment once per process; tests read them from an environment of
// their own.

#include "platform/core/Environment.h"

#include <optional>
#include <string>

namespace tessaro {

struct NemotronBlankRescueSettings {
  static constexpr const char* thresholdVariable = "TESSAROAUDIO_RESCUE_RMS_THRESHOLD";
  static constexpr const char* disableVariable = "TESSAROAUDIO_DISABLE_BLANK_RESCUE";
  static constexpr float defaultThreshold = 0.0025f;

  float rescueRmsThreshold = defaultThreshold;
  bool blankRescueEnabled = true;

  // The whole value as a C-locale floating-point number (no leading white
  // space, one "+" allowed), any sign; the default for no value or anything else.
  static float parseThreshold(const std::optional<std::string>& value);
  // On when the variable is absent or, lower-cased, "0", "false" or "no".
  static bool parseEnabled(const std::optional<std::string>& value);

  static NemotronBlankRescueSettings read(const platform::Environment& environment);
  // The process environment's settings, read on first use and then fixed.
  static const NemotronBlankRescueSettings& processSettings();

  bool trackingOn() const { return blankRescueEnabled && rescueRmsThreshold > 0; }

  bool operator==(const NemotronBlankRescueSettings&) const = default;
};

}  // namespace tessaro
