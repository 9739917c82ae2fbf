#pragma once
// An audio input for tests: the test decides the devices, the format and every
// buffer, delivered synchronously on the test's thread by feed().

#include "platform/audio/AudioInput.h"

#include <mutex>

namespace platform {

class ScriptedAudioInput final : public AudioInput {
public:
  std::vector<AudioInputDevice> deviceList;
  std::optional<std::string> defaultUID;
  AudioInputFormat format{48000, 1};
  std::optional<std::string> startFailure;  // start() throws this when set

  std::vector<AudioInputDevice> devices() override { return deviceList; }
  bool selectDevice(const std::optional<std::string>& uid) override;
  AudioInputFormat inputFormat() override { return format; }
  void start(std::size_t framesPerBuffer, FrameCallback onFrames, FailureCallback onFailure) override;
  void stop() override;

  // Delivers interleaved samples in buffers of the requested size (the last
  // one shorter). Does nothing when not running.
  void feed(std::span<const float> interleaved);
  // Ends the running capture as a lost device would.
  void fail(const std::string& reason);

  bool isRunning() const { return running_; }
  const std::optional<std::string>& selectedUID() const { return selected_; }
  int startCount() const { return starts_; }

private:
  std::optional<std::string> selected_;
  std::size_t framesPerBuffer_ = 0;
  FrameCallback onFrames_;
  FailureCallback onFailure_;
  bool running_ = false;
  int starts_ = 0;
};

}  // namespace platform
