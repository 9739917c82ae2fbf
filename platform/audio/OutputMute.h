#pragma once
// The mute switch of the system's default output device.

#include <cstdint>
#include <optional>

namespace platform {

class OutputMute {
public:
  using DeviceID = std::uint32_t;

  virtual ~OutputMute() = default;

  // The default output device, or nullopt when it cannot be read.
  virtual std::optional<DeviceID> defaultOutputDevice() = 0;
  // Whether the device exists and has a mute switch.
  virtual bool hasMute(DeviceID device) = 0;
  // The device's mute state, or nullopt when it cannot be read.
  virtual std::optional<bool> isMuted(DeviceID device) = 0;
  // Returns false when the state could not be set.
  virtual bool setMuted(DeviceID device, bool muted) = 0;
};

// An output that lives in memory, for tests.
class InMemoryOutputMute final : public OutputMute {
public:
  std::optional<DeviceID> defaultDevice = 1;
  bool muted = false;
  bool hasMuteSwitch = true;
  bool failWrites = false;

  std::optional<DeviceID> defaultOutputDevice() override { return defaultDevice; }
  bool hasMute(DeviceID device) override { return hasMuteSwitch && defaultDevice && device == *defaultDevice; }
  std::optional<bool> isMuted(DeviceID device) override {
    if (!hasMute(device)) return std::nullopt;
    return muted;
  }
  bool setMuted(DeviceID device, bool value) override {
    if (failWrites || !hasMute(device)) return false;
    muted = value;
    return true;
  }
};

}  // namespace platform
