#pragma once
// The recorder's errors, each with the text the user sees.

#include <stdexcept>
#include <string>

namespace tolvane {

class RecorderError : public std::runtime_error {
public:
  enum class Kind { silentInput, deviceUnavailable, fileWrite, converterUnavailable, noSamples, deviceLost };

  // `deviceName` is the selected device's name, or empty for the system default.
  static RecorderError silentInput(const std::string& deviceName);
  static RecorderError deviceUnavailable(const std::string& deviceName);
  static RecorderError fileWrite(const std::string& detail);
  static RecorderError converterUnavailable();
  static RecorderError noSamples();
  // The device went away or stopped delivering during a capture; what was
  // captured before stays readable.
  static RecorderError deviceLost(const std::string& deviceName);

  Kind kind() const { return kind_; }

private:
  RecorderError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind_;
};

}  // namespace tolvane
