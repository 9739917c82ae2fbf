#pragma once
// Builds a disk-backed sample source from any audio file: the file is
// decoded, down-mixed and resampled in bounded blocks straight into a private
// temporary file of raw little-endian 32-bit floats
// ("tessaroaudio-streaming-<UUID>.raw", created exclusively with mode 0600),
// so a recording of any length never needs its decoded form in memory.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioSampleSource.h"

namespace tessaro {

// what() is the user-facing description: "Processing failed: " + message.
class AudioSourceError : public std::runtime_error {
public:
  static AudioSourceError processingFailed(const std::string& message);
  // "Failed to allocate <name in lower case> buffer (<frames> frames)".
  static AudioSourceError failedToAllocateBuffer(const std::string& name, long long requestedFrames);

  const std::string& message() const { return message_; }

private:
  explicit AudioSourceError(std::string message);
  std::string message_;
};

class AudioSourceFactory {
public:
  static constexpr std::uint32_t inputBlockFrames = 16384;

  struct Result {
    DiskBackedAudioSampleSource source;
    double loadDuration = 0;  // seconds from the call to the source being ready
  };

  // The temporary file goes to `temporaryDirectory`, by default the system's
  // temporary folder.
  explicit AudioSourceFactory(std::optional<std::filesystem::path> temporaryDirectory = std::nullopt);

  // Throws AudioSourceError. On failure the temporary file is gone; on success
  // it belongs to the returned source (see DiskBackedAudioSampleSource).
  Result makeDiskBackedSource(const std::filesystem::path& audioFile, int targetSampleRate) const;

  // The output capacity the conversion needs for one input block, before the
  // floor of 1024 frames: ceil(outputRate × 16384 ÷ inputRate).
  static long long outputFramesPerBlock(double inputRate, double outputRate);

private:
  std::filesystem::path temporaryDirectory() const;

  AppLogger logger_;
  std::optional<std::filesystem::path> temporaryDirectory_;
};

}  // namespace tessaro
