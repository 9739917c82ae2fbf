#pragma once
// An audio file of any format libsndfile reads (WAV, AIFF, FLAC, Ogg, MP3…),
// opened for reading block by block in its processing format: 32-bit float,
// deinterleaved, at the file's own rate and channel count.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TessaroAudio/Shared/AudioFormat.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"

namespace tessaro {

// what() names the file and the library's reason.
class AudioFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class AudioFile {
public:
  // Throws AudioFileError when the file is missing, unreadable or in no format
  // the library knows.
  explicit AudioFile(const std::filesystem::path& path);
  ~AudioFile();
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  const AudioFormat& processingFormat() const { return processingFormat_; }
  std::int64_t length() const { return length_; }  // frames
  std::int64_t framePosition() const { return position_; }

  // Reads up to `frames` frames (at most the buffer's capacity) at the current
  // position into `buffer`, which must be in the processing format, sets its
  // frame length and advances the position. A frame length of 0 means the end
  // of the readable data. Throws AudioFileError when the library reports a
  // read failure or the buffer has another format.
  void read(AudioPCMBuffer& buffer, std::uint32_t frames);
  void read(AudioPCMBuffer& buffer) { read(buffer, buffer.frameCapacity()); }

private:
  std::filesystem::path path_;
  void* file_ = nullptr;  // SNDFILE*
  AudioFormat processingFormat_;
  std::int64_t length_ = 0;
  std::int64_t position_ = 0;
  std::vector<float> interleaved_;
};

}  // namespace tessaro
