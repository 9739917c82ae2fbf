#pragma once
// Records the microphone for one dictation: every capture buffer is folded to
// mono and converted to 16 kHz 16-bit samples, kept under a lock; on stop the
// capture is tested for silence and its gain normalized.
//
// Main thread: start, the stops, the callbacks. Capture thread: ingest only.
// snapshotFloat may be called from any thread.

#include "app/Core/MonoResampler.h"
#include "app/Core/RecorderError.h"
#include "platform/audio/AudioInput.h"
#include "platform/core/MainLoop.h"
#include "platform/folders/Folders.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

class AudioRecorder {
public:
  static constexpr std::size_t kTapFrames = 4096;
  static constexpr int kSilencePeak = 400;            // at most this is silence (16-bit units)
  static constexpr double kTargetPeak = 31783.99;     // 0.97 × 32767
  static constexpr double kMaxGain = 12;
  static constexpr double kMinGain = 1.05;            // at most this, the capture is left as it is

  using LevelCallback = std::function<void(float)>;
  using FailureCallback = std::function<void(const RecorderError&)>;

  AudioRecorder(platform::AudioInput& input, platform::MainLoop& mainLoop, const platform::Folders& folders);
  ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  // Clears the capture and starts recording from the device with `deviceUID`,
  // or the system default when it is absent, empty or matches no device.
  // Throws RecorderError (deviceUnavailable, converterUnavailable) or the
  // input's own start error; a failed start leaves nothing running.
  void start(const std::optional<std::string>& deviceUID);

  // Stops, takes the capture (leaving it empty), and returns it normalized as
  // floats. Throws RecorderError::noSamples or ::silentInput.
  std::vector<float> stopAndReadFloat();

  // The capture so far, normalized, without stopping or clearing it.
  std::vector<float> snapshotFloat() const;

  // Stops, tests the capture as stopAndReadFloat does, and writes it as a
  // 16 kHz mono 16-bit WAV file "tolvane-<uuid>.wav" in the temporary folder.
  std::filesystem::path stopAndWriteWAV();

  // The live input level in 0…1 for each converted buffer, on the main thread.
  void setOnLevel(LevelCallback callback);
  // A capture that ended because its device went away, on the main thread.
  // The samples captured before stay readable through the stops.
  void setOnCaptureFailure(FailureCallback callback);

  bool isRunning() const { return running_; }
  const std::optional<std::string>& capturingDeviceName() const { return capturingDeviceName_; }

  // The largest absolute sample; −32768 counts as 32768.
  static int peak(std::span<const std::int16_t> samples);
  // The gain rule: raise the peak to kTargetPeak with at most kMaxGain, and
  // leave captures that are silent or already near full scale unchanged.
  static std::vector<std::int16_t> normalized(std::vector<std::int16_t> samples);
  // sample × 2⁻¹⁵.
  static std::vector<float> toFloat(std::span<const std::int16_t> samples);

private:
  struct Callbacks {
    std::mutex mutex;
    LevelCallback onLevel;
    FailureCallback onFailure;
  };

  void ingest(std::span<const float> interleaved, std::size_t frames, std::size_t channels);
  void endCapture();
  std::vector<std::int16_t> stopAndTakeChecked();

  platform::AudioInput& input_;
  platform::MainLoop& mainLoop_;
  const platform::Folders& folders_;

  std::unique_ptr<MonoResampler> resampler_;  // capture thread while running
  std::vector<float> mono_;                   // capture thread scratch
  std::vector<std::int16_t> converted_;       // capture thread scratch
  std::optional<std::string> capturingDeviceName_;
  bool running_ = false;
  std::uint64_t captureGeneration_ = 0;

  mutable std::mutex lock_;             // guards captured_
  std::vector<std::int16_t> captured_;  // 16 kHz mono

  std::shared_ptr<Callbacks> callbacks_;  // outlives the recorder in queued main-loop work
};

}  // namespace tolvane
