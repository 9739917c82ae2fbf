#pragma once
// Any audio the speech package is handed (PCM buffers, captured sample
// buffers, audio files, float arrays at a known rate) as one array of 32-bit
// float samples in a fixed target format: by default 16 kHz, one channel,
// what every recognizer, voice-activity detector and diarizer consumes.
//
// Paths: a buffer already in the target format is copied; one or two channels
// go through the mastering-quality resampler (libsoxr); three or more are
// averaged to mono and resampled by linear interpolation; files are decoded
// block by block, down-mixed per block, then resampled as one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioFormat.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"
#include "TessaroAudio/Shared/MediaSampleBuffer.h"

namespace tessaro {

// what() is the user-facing description.
class AudioConverterError : public std::runtime_error {
public:
  enum class Kind {
    conversionFailed,
    sampleBufferCopyFailed,
    failedToCreateConverter,
    failedToCreateBuffer,
    sampleBufferFormatMissing,
    failedToCreateSourceFormat,
  };

  // `underlying` is the resampler's own reason, when it gave one.
  static AudioConverterError conversionFailed(const std::optional<std::string>& underlying);
  static AudioConverterError sampleBufferCopyFailed(std::int32_t status);
  static AudioConverterError failedToCreateConverter();
  static AudioConverterError failedToCreateBuffer();
  static AudioConverterError sampleBufferFormatMissing();
  static AudioConverterError failedToCreateSourceFormat();

  Kind kind() const { return kind_; }

private:
  AudioConverterError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
  Kind kind_;
};

// Immutable after construction: one instance may serve several threads at once.
class AudioConverter {
public:
  // 16 kHz, one channel, 32-bit float, deinterleaved.
  static AudioFormat defaultTargetFormat();

  explicit AudioConverter(bool debug = false);
  // `targetFormat` must be 32-bit float; a target of several channels yields
  // its first channel. Throws std::invalid_argument otherwise.
  explicit AudioConverter(const AudioFormat& targetFormat, bool debug = false);
  // One channel of 32-bit float at `sampleRate`, which must be finite and
  // positive (std::invalid_argument otherwise).
  explicit AudioConverter(double sampleRate, bool debug = false);

  const AudioFormat& targetFormat() const { return targetFormat_; }

  // The whole file, mono at the target rate. Throws AudioFileError when the
  // file cannot be opened or its first block cannot be read (a later read
  // failure keeps what was read), AudioConverterError when a conversion fails.
  std::vector<float> resampleAudioFile(const std::filesystem::path& path) const;

  // The first channel of the buffer converted to the target format.
  std::vector<float> resampleBuffer(const AudioPCMBuffer& buffer) const;
  std::vector<float> resampleSampleBuffer(const MediaSampleBuffer& sampleBuffer) const;

  // Mono samples at `sampleRate` to mono at the target rate; returned
  // unchanged when the rates are equal.
  std::vector<float> resample(const std::vector<float>& samples, double sampleRate) const;

  // A PCM buffer in the sample buffer's own format holding all its frames.
  AudioPCMBuffer extractAVAudioPCMBuffer(const MediaSampleBuffer& sampleBuffer) const;

private:
  bool isTargetFormat(const AudioFormat& format) const { return format == targetFormat_; }
  std::vector<float> convertBuffer(const AudioPCMBuffer& buffer, const AudioFormat& destination) const;
  std::vector<float> resampleWithConverter(const AudioPCMBuffer& buffer, const AudioFormat& destination) const;
  std::vector<float> linearResample(const AudioPCMBuffer& buffer, const AudioFormat& destination) const;
  std::vector<float> resampleMono(const std::vector<float>& samples, double from, double to) const;
  std::vector<float> extractMonoFloat32(const AudioPCMBuffer& block) const;

  AppLogger logger_;
  AudioFormat targetFormat_;
  bool debug_;
};

}  // namespace tessaro
