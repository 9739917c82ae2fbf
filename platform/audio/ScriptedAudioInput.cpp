/*
 * Plays an audio input out of fields the test sets. start() counts calls and stores the callbacks;
 * feed() and fail() then invoke them on the test's thread while running_ holds.
 */
#include "platform/audio/ScriptedAudioInput.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

bool ScriptedAudioInput::selectDevice(const std::optional<std::string>& uid) {
  if (!uid) {
    selected_ = defaultUID;
    return true;
  }
  for (const auto& device : deviceList) {
    if (device.uid == *uid) {
      selected_ = uid;
      return true;
    }
  }
  // An unknown uid falls back to defaultUID and returns false.
  selected_ = defaultUID;
  return false;
}

void ScriptedAudioInput::start(std::size_t framesPerBuffer, FrameCallback onFrames, FailureCallback onFailure) {
  ++starts_;
  if (startFailure) throw std::runtime_error(*startFailure);
  framesPerBuffer_ = std::max<std::size_t>(1, framesPerBuffer);
  onFrames_ = std::move(onFrames);
  onFailure_ = std::move(onFailure);
  running_ = true;
}

void ScriptedAudioInput::stop() {
  running_ = false;
  onFrames_ = nullptr;
  onFailure_ = nullptr;
}

void ScriptedAudioInput::feed(std::span<const float> interleaved) {
  const auto channels = static_cast<std::size_t>(std::max(1, format.channels));
  const std::size_t frames = interleaved.size() / channels;
  // Example: one channel, 4096 frames per buffer and 10000 samples give buffers of 4096, 4096 and
  // 1808. running_ is rechecked before each buffer, so a callback that stops ends delivery.
  for (std::size_t at = 0; at < frames && running_; at += framesPerBuffer_) {
    const std::size_t n = std::min(framesPerBuffer_, frames - at);
    onFrames_(interleaved.subspan(at * channels, n * channels), n);
  }
}

void ScriptedAudioInput::fail(const std::string& reason) {
  if (!running_) return;
  // Copied first because stop() clears onFailure_.
  auto callback = onFailure_;
  stop();
  if (callback) callback(reason);
}

}  // namespace platform
