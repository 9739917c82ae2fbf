#pragma once
// Microphone capture through the PulseAudio server. Capture callbacks run on
// the connection's own thread and must not call back into this object.

#include "platform/audio/AudioInput.h"

#include <chrono>
#include <memory>
#include <vector>

struct pa_stream;
struct pa_time_event;

namespace platform {

namespace pulse {
class Connection;
}

class PulseAudioInput final : public AudioInput {
public:
  // A capture that delivers nothing for this long has lost its device.
  static constexpr std::chrono::seconds kStallLimit{3};

  PulseAudioInput();
  ~PulseAudioInput() override;

  std::vector<AudioInputDevice> devices() override;
  bool selectDevice(const std::optional<std::string>& uid) override;
  AudioInputFormat inputFormat() override;
  void start(std::size_t framesPerBuffer, FrameCallback onFrames, FailureCallback onFailure) override;
  void stop() override;

private:
  struct Capture;
  pulse::Connection& connection();
  void stopLocked();
  std::string resolvedSourceName();

  std::unique_ptr<pulse::Connection> connection_;
  std::optional<std::string> selected_;  // a source name; nullopt is the server's default
  std::unique_ptr<Capture> capture_;
};

}  // namespace platform
