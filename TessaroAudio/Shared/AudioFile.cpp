/*
 * Opens a file through libsndfile, turns its rate and channel count into a 32-bit float
 * deinterleaved processing format, and records its claimed frame count. Each read pulls
 * interleaved floats into the reused interleaved_ scratch vector, scatters them into the buffer's
 * channel planes and advances the position by the frames actually read. The destructor closes the
 * handle.
 */
#include "TessaroAudio/Shared/AudioFile.h"

#include <sndfile.h>

#include <algorithm>

namespace tessaro {
namespace {

SNDFILE* handle(void* file) { return static_cast<SNDFILE*>(file); }

std::string quoted(const std::filesystem::path& path) { return "\"" + path.filename().string() + "\""; }

}  // namespace

AudioFile::AudioFile(const std::filesystem::path& path) : path_(path) {
  SF_INFO info{};
  // sf_strerror with a null handle reports why the last open failed.
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    throw AudioFileError("The audio file " + quoted(path) + " could not be opened: " + sf_strerror(nullptr));
  auto format = AudioFormat::make(AudioCommonFormat::pcmFloat32, info.samplerate,
                                  static_cast<std::uint32_t>(std::max(0, info.channels)), false);
  if (!format) {
    // The handle is closed here because the destructor does not run when the constructor throws.
    sf_close(file);
    throw AudioFileError("The audio file " + quoted(path) + " could not be opened: it declares " +
                         std::to_string(info.samplerate) + " Hz and " + std::to_string(info.channels) +
                         " channels");
  }
  file_ = file;
  processingFormat_ = *format;
  length_ = std::max<sf_count_t>(0, info.frames);
}

AudioFile::~AudioFile() {
  if (file_) sf_close(handle(file_));
}

void AudioFile::read(AudioPCMBuffer& buffer, std::uint32_t frames) {
  if (!(buffer.format() == processingFormat_))
    throw AudioFileError("Reading the audio file " + quoted(path_) + " failed: the buffer has another format");
  const std::uint32_t channels = processingFormat_.channelCount;
  const std::uint32_t wanted = std::min(frames, buffer.frameCapacity());
  interleaved_.resize(static_cast<std::size_t>(wanted) * channels);
  const sf_count_t got = wanted > 0 ? sf_readf_float(handle(file_), interleaved_.data(), wanted) : 0;
  // A short read with no library error is the end of the data, not a failure.
  if (got < static_cast<sf_count_t>(wanted) && sf_error(handle(file_)) != SF_ERR_NO_ERROR) {
    buffer.setFrameLength(0);
    throw AudioFileError("Reading the audio file " + quoted(path_) + " failed: " + sf_strerror(handle(file_)));
  }
  const auto count = static_cast<std::uint32_t>(std::max<sf_count_t>(0, got));
  for (std::uint32_t c = 0; c < channels; ++c) {
    float* plane = buffer.floatChannelData(c);
    // Frame i of channel c sits at i × channels + c in the interleaved scratch.
    for (std::uint32_t i = 0; i < count; ++i) plane[i] = interleaved_[static_cast<std::size_t>(i) * channels + c];
  }
  buffer.setFrameLength(count);
  position_ += count;
}

}  // namespace tessaro
