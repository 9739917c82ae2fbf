/*
 * Parses the energy gate's two settings from environment text, falling back to threshold 0 and
 * hangover 2 for anything malformed or out of range, and keeps the process's settings in a
 * function-local static.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualEnergyGate.h"

#include <charconv>
#include <string_view>

namespace tessaro {

namespace {

// One leading "+" is allowed before a number; std::from_chars takes only "-".
std::string_view withoutPlus(std::string_view text) {
  // "++1" and "+-1" keep their '+' and so fail to parse; a lone "+" is left as is and also fails.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') return text.substr(1);
  return text;
}

}  // namespace

float NemotronMultilingualEnergyGate::parseRmsThreshold(const std::optional<std::string>& value) {
  if (!value) return 0.0f;
  const std::string_view text = withoutPlus(*value);
  float number = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return 0.0f;
  // Both bounds are exclusive, so 0 and 1 give 0; NaN fails both comparisons and also gives 0.
  return number > 0.0f && number < 1.0f ? number : 0.0f;
}

std::int64_t NemotronMultilingualEnergyGate::parseHangoverChunks(const std::optional<std::string>& value) {
  if (!value) return 2;
  const std::string_view text = withoutPlus(*value);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, 10);
  if (error != std::errc() || end != text.data() + text.size()) return 2;
  // Zero and negative values fall back to 2, not 1; a value too large for int64 makes from_chars
  // report an error, which also gives 2.
  return number >= 1 ? number : 2;
}

NemotronMultilingualEnergyGate NemotronMultilingualEnergyGate::read(const platform::Environment& environment) {
  return {parseRmsThreshold(environment.get(thresholdVariable)), parseHangoverChunks(environment.get(hangoverVariable))};
}

const NemotronMultilingualEnergyGate& NemotronMultilingualEnergyGate::processSettings() {
  // Initialised on the first call only, so later changes to the environment are never seen.
  static const NemotronMultilingualEnergyGate settings = read(platform::ProcessEnvironment::shared());
  return settings;
}

}  // namespace tessaro
