#pragma once
// Microphone input: the capture devices, and a capture on one of them that
// delivers interleaved 32-bit float frames in the device's own rate and
// channel count on a capture thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct AudioInputDevice {
  std::string uid;   // stable identifier, kept in the settings
  std::string name;  // what the user sees
  bool operator==(const AudioInputDevice&) const = default;
};

struct AudioInputFormat {
  double sampleRate = 0;
  int channels = 0;
};

class AudioInput {
public:
  // Interleaved frames: frames × channels floats.
  using FrameCallback = std::function<void(std::span<const float> interleaved, std::size_t frames)>;
  // The capture ended on its own: the device went away or stopped delivering.
  // Called at most once per capture, on the capture thread; nothing follows it.
  using FailureCallback = std::function<void(const std::string& reason)>;

  virtual ~AudioInput() = default;

  // The capture devices, in the system's order. Empty when the sound server
  // cannot be reached.
  virtual std::vector<AudioInputDevice> devices() = 0;

  // Selects the device for the next capture: the device with exactly this uid,
  // or the system default for nullopt. Returns false (keeping the default) when
  // no device has the uid.
  virtual bool selectDevice(const std::optional<std::string>& uid) = 0;

  // The format the selected device delivers; sampleRate 0 or channels 0 when
  // it cannot be read.
  virtual AudioInputFormat inputFormat() = 0;

  // Starts capturing from the selected device in `framesPerBuffer` frame
  // buffers. Throws std::runtime_error with the reason when it cannot start;
  // a failed start leaves nothing running.
  virtual void start(std::size_t framesPerBuffer, FrameCallback onFrames, FailureCallback onFailure) = 0;

  // Stops the capture. Frames still buffered (a last buffer shorter than
  // framesPerBuffer) are delivered first, on the calling thread; no callback
  // runs after stop() returns. Safe to call when nothing runs.
  virtual void stop() = 0;
};

}  // namespace platform
