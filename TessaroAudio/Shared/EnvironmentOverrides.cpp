/*
 * Reads environment variables into optional flags and compute-unit choices. Each reader fetches
 * the variable from the environment it is given, folds its ASCII case and matches it against fixed
 * word lists. An unset variable and an unrecognised value both give nullopt; only the compute-unit
 * reader logs the unrecognised value.
 */
#include "TessaroAudio/Shared/EnvironmentOverrides.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Environment.h"

#include <algorithm>
#include <cctype>

namespace tessaro {

namespace {

// Each char is cast to unsigned char because tolower is undefined for negative values other than
// EOF.
std::string asciiLower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::string asciiUpper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

}  // namespace

std::optional<bool> parseFlag(std::string_view value) {
  const std::string word = asciiLower(value);
  // Example: "TRUE" folds to "true" and gives true; " true" keeps its blank and matches no word,
  // giving nullopt.
  if (word == "1" || word == "true" || word == "yes" || word == "on") return true;
  if (word == "0" || word == "false" || word == "no" || word == "off") return false;
  return std::nullopt;
}

std::optional<platform::ml::ComputeUnits> parseComputeUnits(std::string_view value) {
  using platform::ml::ComputeUnits;
  const std::string word = asciiUpper(value);
  // Example: "cpu_and_ne" is upper-cased to "CPU_AND_NE" and gives cpuAndNeuralEngine.
  if (word == "CPU" || word == "CPU_ONLY") return ComputeUnits::cpuOnly;
  if (word == "CPU_AND_GPU") return ComputeUnits::cpuAndGPU;
  if (word == "ALL") return ComputeUnits::all;
  if (word == "CPU_AND_NE") return ComputeUnits::cpuAndNeuralEngine;
  return std::nullopt;
}

std::optional<bool> environmentFlag(const platform::Environment& environment, const std::string& name) {
  const auto value = environment.get(name);
  if (!value) return std::nullopt;
  return parseFlag(*value);
}

std::optional<platform::ml::ComputeUnits> environmentComputeUnits(const platform::Environment& environment,
                                                                 const std::string& name, const AppLogger& logger) {
  const auto value = environment.get(name);
  if (!value) return std::nullopt;
  if (auto units = parseComputeUnits(*value)) return units;
  // The warning shows the upper-cased value, so "gpu" is logged as "GPU".
  logger.warning("Unknown value for " + name + ": " + asciiUpper(*value) + "; ignoring");
  return std::nullopt;
}

}  // namespace tessaro
