/*
 * Reads variables either from the live process environment, looked up again on each call, or from
 * a map the object holds.
 */
#include "platform/core/Environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

const ProcessEnvironment& ProcessEnvironment::shared() {
  // A stateless function-local static, built on the first call and shared by every caller.
  static const ProcessEnvironment environment;
  return environment;
}

std::optional<std::string> MapEnvironment::get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform
