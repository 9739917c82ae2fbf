/*
 * Parses the two blank-rescue environment variables, falling back to defaults for absent or
 * malformed values. read() can take any environment, which lets tests supply their own.
 * processSettings() caches the process environment's result in a function-local static, so later
 * changes to the environment are not seen.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronBlankRescueSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tessaro {

float NemotronBlankRescueSettings::parseThreshold(const std::optional<std::string>& value) {
  if (!value) return defaultThreshold;
  // One leading "+" is allowed, as in the energy gate's settings.
  const char* begin = value->data();
  const char* end = begin + value->size();
  // from_chars rejects a leading '+', so one is skipped by hand. "+0.01" gives 0.01, while "+",
  // "++1" and "+-1" keep their sign characters and fall to the default.
  if (value->size() > 1 && begin[0] == '+' && begin[1] != '+' && begin[1] != '-') ++begin;
  float number = 0.0f;
  const auto [stop, error] = std::from_chars(begin, end, number);
  // A trailing character fails as well. "1.5x" stops before 'x', so the default is returned rather
  // than 1.5.
  if (error != std::errc() || stop != end) return defaultThreshold;
  return number;
}

bool NemotronBlankRescueSettings::parseEnabled(const std::optional<std::string>& value) {
  if (!value) return true;
  std::string lowered = *value;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  // The variable disables the rescue, so only a falsy value keeps it on. "1", "yes" or any other
  // text turns it off.
  return lowered == "0" || lowered == "false" || lowered == "no";
}

NemotronBlankRescueSettings NemotronBlankRescueSettings::read(const platform::Environment& environment) {
  return {parseThreshold(environment.get(thresholdVariable)), parseEnabled(environment.get(disableVariable))};
}

const NemotronBlankRescueSettings& NemotronBlankRescueSettings::processSettings() {
  static const NemotronBlankRescueSettings settings = read(platform::ProcessEnvironment::shared());
  return settings;
}

}  // namespace tessaro
