/*
 * Captures input audio into a 16 kHz mono 16-bit buffer and returns it as floats or as a WAV file.
 * start picks the device, builds a MonoResampler for the device's rate and starts the input. Each
 * buffer then goes through ingest, which averages the channels, resamples, appends under lock_ and
 * posts a level. The stops flush the resampler, take the buffer, reject empty or silent captures
 * and normalize the gain.
 */
#include "app/Core/AudioRecorder.h"

#include "app/Core/WavData.h"
#include "platform/files/AtomicWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

namespace tolvane {

namespace {

// A random (version 4) UUID in its usual text form.
std::string makeUUID() {
  // Fills 16 random bytes, then sets the high nibble of byte 6 to 4 and the top two bits of byte 8
  // to binary 10, which are the version and variant fields. It prints upper-case hex with a dash
  // before bytes 4, 6, 8 and 10.
  std::random_device device;
  std::uniform_int_distribution<int> byte(0, 255);
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(byte(device));
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(hex[bytes[i] >> 4]);
    text.push_back(hex[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace

AudioRecorder::AudioRecorder(platform::AudioInput& input, platform::MainLoop& mainLoop,
                             const platform::Folders& folders)
    : input_(input), mainLoop_(mainLoop), folders_(folders), callbacks_(std::make_shared<Callbacks>()) {}

AudioRecorder::~AudioRecorder() {
  if (running_) input_.stop();
}

void AudioRecorder::setOnLevel(LevelCallback callback) {
  std::lock_guard guard(callbacks_->mutex);
  callbacks_->onLevel = std::move(callback);
}

void AudioRecorder::setOnCaptureFailure(FailureCallback callback) {
  std::lock_guard guard(callbacks_->mutex);
  callbacks_->onFailure = std::move(callback);
}

void AudioRecorder::start(const std::optional<std::string>& deviceUID) {
  // Never two captures at once: a start while running begins a new capture.
  if (running_) endCapture();
  {
    std::lock_guard guard(lock_);
    captured_.clear();
  }

  capturingDeviceName_.reset();
  // An empty UID selects the default device, as an absent one does. The name is recorded only when
  // selectDevice accepted the UID and a listed device has it; otherwise errors report an empty
  // name.
  const bool wantsDevice = deviceUID && !deviceUID->empty();
  if (input_.selectDevice(wantsDevice ? deviceUID : std::nullopt) && wantsDevice) {
    for (const auto& device : input_.devices()) {
      if (device.uid == *deviceUID) capturingDeviceName_ = device.name;
    }
  }

  const platform::AudioInputFormat format = input_.inputFormat();
  // The negated comparison also rejects a NaN rate, and nothing has been started yet.
  if (!(format.sampleRate > 0) || format.channels <= 0)
    throw RecorderError::deviceUnavailable(capturingDeviceName_.value_or(""));

  try {
    resampler_ = std::make_unique<MonoResampler>(format.sampleRate);
  } catch (const std::exception&) {
    throw RecorderError::converterUnavailable();
  }

  const std::size_t channels = static_cast<std::size_t>(format.channels);
  // Each start bumps the generation, so a device-loss task posted by an earlier capture carries an
  // old number and is dropped.
  const std::uint64_t generation = ++captureGeneration_;
  std::weak_ptr<Callbacks> callbacks = callbacks_;
  // The input stops all callbacks before stop() returns, so `this` is alive
  // whenever the frame callback runs.
  input_.start(
      kTapFrames,
      [this, channels](std::span<const float> interleaved, std::size_t frames) {
        ingest(interleaved, frames, channels);
      },
      [this, callbacks, generation](const std::string&) {
        mainLoop_.post([this, callbacks, generation] {
          // Runs later on the main loop, so it rechecks that the Callbacks still exist and that
          // this capture is current and still running. The callback is copied out and called
          // outside the mutex.
          if (callbacks.expired() || generation != captureGeneration_ || !running_) return;
          endCapture();
          FailureCallback onFailure;
          {
            auto alive = callbacks.lock();
            std::lock_guard guard(alive->mutex);
            onFailure = alive->onFailure;
          }
          if (onFailure) onFailure(RecorderError::deviceLost(capturingDeviceName_.value_or("")));
        });
      });
  // Set only after input_.start returns, so a start that throws leaves running_ false.
  running_ = true;
}

void AudioRecorder::ingest(std::span<const float> interleaved, std::size_t frames, std::size_t channels) {
  if (!resampler_ || frames == 0) return;
  mono_.resize(frames);
  // Averages each frame's channels: a stereo frame (0.2, 0.4) becomes 0.3.
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
    mono_[f] = sum / static_cast<float>(channels);
  }
  converted_.clear();
  if (!resampler_->process(mono_, converted_) || converted_.empty()) return;
  {
    std::lock_guard guard(lock_);
    captured_.insert(captured_.end(), converted_.begin(), converted_.end());
  }
  // The peak is divided by 32767, so a peak of 16384 posts about 0.5.
  const float level = static_cast<float>(peak(converted_)) / 32767.0f;
  std::weak_ptr<Callbacks> callbacks = callbacks_;
  mainLoop_.post([callbacks, level] {
    auto alive = callbacks.lock();
    if (!alive) return;
    LevelCallback onLevel;
    {
      std::lock_guard guard(alive->mutex);
      onLevel = alive->onLevel;
    }
    if (onLevel) onLevel(level);
  });
}

// Stops the input and appends what the converter still holds.
void AudioRecorder::endCapture() {
  // Stopping the input first means ingest no longer touches resampler_ while finish drains its
  // tail. After the reset, a late ingest would return early.
  if (!running_) return;
  input_.stop();
  running_ = false;
  if (resampler_) {
    std::vector<std::int16_t> tail;
    resampler_->finish(tail);
    std::lock_guard guard(lock_);
    captured_.insert(captured_.end(), tail.begin(), tail.end());
  }
  resampler_.reset();
}

std::vector<std::int16_t> AudioRecorder::stopAndTakeChecked() {
  endCapture();
  std::vector<std::int16_t> taken;
  {
    std::lock_guard guard(lock_);
    taken.swap(captured_);
  }
  if (taken.empty()) throw RecorderError::noSamples();
  if (peak(taken) <= kSilencePeak) throw RecorderError::silentInput(capturingDeviceName_.value_or(""));
  return normalized(std::move(taken));
}

std::vector<float> AudioRecorder::stopAndReadFloat() { return toFloat(stopAndTakeChecked()); }

std::vector<float> AudioRecorder::snapshotFloat() const {
  std::vector<std::int16_t> copy;
  {
    std::lock_guard guard(lock_);
    // Copies under lock_ so the capture thread can keep appending. Each snapshot is normalized on
    // its own, so successive snapshots can get different gains.
    copy = captured_;
  }
  if (copy.empty()) return {};
  return toFloat(normalized(std::move(copy)));
}

std::filesystem::path AudioRecorder::stopAndWriteWAV() {
  // Recorder errors from the checks are thrown before the try and pass through unwrapped; only
  // exceptions inside the try become fileWrite.
  const std::vector<std::int16_t> samples = stopAndTakeChecked();
  const auto url = folders_.temporary() / ("tolvane-" + makeUUID() + ".wav");
  try {
    std::filesystem::create_directories(url.parent_path());
    const std::vector<std::uint8_t> bytes = wavData(samples, 16000);
    platform::writeFileAtomically(url, std::as_bytes(std::span(bytes)));
  } catch (const std::exception& failure) {
    throw RecorderError::fileWrite(failure.what());
  }
  return url;
}

int AudioRecorder::peak(std::span<const std::int16_t> samples) {
  int largest = 0;
  // Widening to int before abs makes −32768 count as 32768.
  for (std::int16_t sample : samples) largest = std::max(largest, std::abs(static_cast<int>(sample)));
  return largest;
}

std::vector<std::int16_t> AudioRecorder::normalized(std::vector<std::int16_t> samples) {
  const int top = peak(samples);
  if (samples.empty() || top <= kSilencePeak) return samples;
  // A peak of 8000 gives 31783.99 / 8000 ≈ 3.97. A peak of 2000 would need about 15.9 and is
  // capped at 12. A peak of 31000 gives about 1.025, which is at most kMinGain, so the samples
  // return unchanged.
  double gain = kTargetPeak / top;
  if (gain > kMaxGain)
    gain = kMaxGain;
  else if (gain <= kMinGain)
    return samples;
  for (auto& sample : samples) {
    const double scaled = std::round(gain * sample);  // halves away from zero
    sample = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
  return samples;
}

std::vector<float> AudioRecorder::toFloat(std::span<const std::int16_t> samples) {
  std::vector<float> out(samples.size());
  // −32768 maps to exactly −1.0 and 32767 to just under 1.0.
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i]) / 32768.0f;
  return out;
}

}  // namespace tolvane
