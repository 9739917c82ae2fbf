#pragma once
// Environment overrides of the speech package. Every reader takes the
// environment to read from, so tests (and CI) decide what it sees; production
// code passes platform::ProcessEnvironment::shared().

#include "platform/ml/ModelConfiguration.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Environment;
}

namespace tessaro {

class AppLogger;

// "1", "true", "yes", "on" → true; "0", "false", "no", "off" → false, in any
// case; anything else (empty, blanks around the word) → nullopt.
std::optional<bool> parseFlag(std::string_view value);

// "CPU" or "CPU_ONLY", "CPU_AND_NE", "CPU_AND_GPU", "ALL", in any case and
// without blanks; anything else → nullopt.
std::optional<platform::ml::ComputeUnits> parseComputeUnits(std::string_view value);

// The flag `name` holds, or nullopt when it is unset or not a flag word.
std::optional<bool> environmentFlag(const platform::Environment& environment, const std::string& name);

// The compute units `name` holds, or nullopt when it is unset. A value that
// names no compute units is ignored with the warning
// "Unknown value for <name>: <VALUE>; ignoring" on `logger`.
std::optional<platform::ml::ComputeUnits> environmentComputeUnits(const platform::Environment& environment,
                                                                 const std::string& name, const AppLogger& logger);

}  // namespace tessaro
