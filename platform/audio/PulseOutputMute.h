#pragma once
// The default output's mute switch through the PulseAudio server. A device id
// is the server's sink index plus one, so that 0 never names a device.

#include "platform/audio/OutputMute.h"

#include <memory>

namespace platform {

namespace pulse {
class Connection;
}

class PulseOutputMute final : public OutputMute {
public:
  PulseOutputMute();
  ~PulseOutputMute() override;

  std::optional<DeviceID> defaultOutputDevice() override;
  bool hasMute(DeviceID device) override;
  std::optional<bool> isMuted(DeviceID device) override;
  bool setMuted(DeviceID device, bool muted) override;

private:
  pulse::Connection* connection();
  std::unique_ptr<pulse::Connection> connection_;
};

}  // namespace platform
