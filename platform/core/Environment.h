#pragma once
// Where environment variables come from. Code that reads the environment takes
// one of these so tests decide what it sees.

#include <map>
#include <optional>
#include <string>

namespace platform {

class Environment {
public:
  virtual ~Environment() = default;
  // The variable's value, or nullopt when it is not set. Thread-safe.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

// The process environment, read at each call.
class ProcessEnvironment final : public Environment {
public:
  std::optional<std::string> get(const std::string& name) const override;
  static const ProcessEnvironment& shared();
};

// A fixed set of variables, for tests.
class MapEnvironment final : public Environment {
public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> get(const std::string& name) const override;
  void set(const std::string& name, std::string value) { values_[name] = std::move(value); }

private:
  std::map<std::string, std::string> values_;
};

}  // namespace platform
