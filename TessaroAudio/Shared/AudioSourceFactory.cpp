/*
 * Turns an audio file into a disk-backed source of mono 32-bit float samples at a requested rate.
 * makeDiskBackedSource opens the file and creates a uniquely named temporary file through
 * PendingTemporaryFile. It then has streamConversion pull blocks from the file through a
 * PcmConverter and append each converted block's raw floats to that file. The finished file is
 * flushed and closed, then mapped by TemporarySampleFile, which takes over its removal; until that
 * hand-over, any failure removes the partial file. Errors leave as AudioSourceError.
 */
#include "TessaroAudio/Shared/AudioSourceFactory.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "TessaroAudio/Shared/AudioFile.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/PcmConverter.h"
#include "platform/folders/Folders.h"

namespace tessaro {

static_assert(std::endian::native == std::endian::little, "the sample file holds little-endian floats as they are in memory");

AudioSourceError::AudioSourceError(std::string message)
    : std::runtime_error("Processing failed: " + message), message_(std::move(message)) {}

AudioSourceError AudioSourceError::processingFailed(const std::string& message) { return AudioSourceError(message); }

// The name is lower-cased inside the message: "Input" with 4096 gives "Failed to allocate input
// buffer (4096 frames)".
AudioSourceError AudioSourceError::failedToAllocateBuffer(const std::string& name, long long requestedFrames) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return AudioSourceError("Failed to allocate " + lower + " buffer (" + std::to_string(requestedFrames) + " frames)");
}

namespace {

constexpr long long minimumOutputFrames = 1024;

// A random (version 4) UUID in upper-case 8-4-4-4-12 form.
std::string makeUUID() {
  std::random_device device;
  std::uint8_t bytes[16];
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
  // Sets the version nibble to 4 and the top two bits of byte 8 to binary 10, the standard
  // variant; the remaining 122 bits stay random.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  // Room for 36 characters plus the terminating NUL.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

// The temporary file while it is being written: closes its descriptor on
// every way out, and removes the file unless it was handed on.
class PendingTemporaryFile {
public:
  explicit PendingTemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
    // O_EXCL fails when the path already exists and O_NOFOLLOW when it is a symbolic link, so only
    // a newly created file is written; mode 0600 gives read and write to the owner only.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  ~PendingTemporaryFile() {
    close();
    if (!handedOn_) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }
  PendingTemporaryFile(const PendingTemporaryFile&) = delete;
  PendingTemporaryFile& operator=(const PendingTemporaryFile&) = delete;

  bool created() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

  void write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Loops because write may store fewer bytes than asked, and retries calls that a signal
    // interrupted.
    while (size > 0) {
      const ssize_t done = ::write(fd_, bytes, size);
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) throw std::system_error(errno, std::generic_category(), "writing " + path_.string());
      bytes += done;
      size -= static_cast<std::size_t>(done);
    }
  }
  void synchronizeAndClose() {
    // If this throws, fd_ stays open; the destructor then closes it and removes the file.
    if (::fsync(fd_) != 0) throw std::system_error(errno, std::generic_category(), "flushing " + path_.string());
    const int fd = fd_;
    // Cleared before close so that, even when close fails, the destructor never closes the same
    // descriptor a second time.
    fd_ = -1;
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "closing " + path_.string());
  }
  // From here on the file belongs to someone else.
  void handOn() { handedOn_ = true; }

private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::filesystem::path path_;
  int fd_ = -1;
  bool handedOn_ = false;
};

// Decodes, mixes and resamples the whole file block by block into `out`;
// returns the samples written.
long long streamConversion(AudioFile& file, PcmConverter& converter, PendingTemporaryFile& out) {
  auto input = AudioPCMBuffer::make(file.processingFormat(), AudioSourceFactory::inputBlockFrames);
  if (!input) throw AudioSourceError::failedToAllocateBuffer("Input", AudioSourceFactory::inputBlockFrames);
  const long long wanted =
      AudioSourceFactory::outputFramesPerBlock(file.processingFormat().sampleRate, converter.outputFormat().sampleRate);
  auto output = AudioPCMBuffer::make(converter.outputFormat(),
                                     static_cast<std::uint32_t>(std::max(minimumOutputFrames, wanted)));
  if (!output) throw AudioSourceError::failedToAllocateBuffer("Output", wanted);

  bool inputEnded = false;
  std::optional<std::string> readError;
  const PcmConverter::InputBlock provider = [&](PcmConverter::InputStatus& status) -> const AudioPCMBuffer* {
    // End of stream is the default status, and only a non-empty read changes it to haveData. After
    // the first empty read, inputEnded holds every later call at end of stream.
    status = PcmConverter::InputStatus::endOfStream;
    if (inputEnded) return nullptr;
    const std::int64_t left = file.length() - file.framePosition();
    // Frames left in the file, clamped to 0…inputBlockFrames so that a position past the end reads
    // nothing.
    const auto frames = static_cast<std::uint32_t>(std::clamp<std::int64_t>(left, 0, AudioSourceFactory::inputBlockFrames));
    // Cleared first so that a failed or empty read cannot pass on the previous block.
    input->setFrameLength(0);
    if (frames > 0) {
      try {
        file.read(*input, frames);
      } catch (const AudioFileError& error) {
        // Only the first read error is kept. It is raised after convert returns rather than thrown
        // through the converter, and the block is treated as the end of input.
        if (!readError) readError = error.what();
        input->setFrameLength(0);
      }
    }
    if (input->frameLength() > 0) {
      status = PcmConverter::InputStatus::haveData;
      return &*input;
    }
    inputEnded = true;
    return nullptr;
  };

  long long total = 0;
  for (;;) {
    // The output buffer is reused: its length is reset before each convert, and the frames
    // converted are appended to the file before the next call.
    output->setFrameLength(0);
    std::string error;
    const auto status = converter.convert(*output, error, provider);
    if (status == PcmConverter::OutputStatus::error) throw AudioSourceError::processingFailed("Audio conversion failed: " + error);
    if (readError) throw AudioSourceError::processingFailed("Failed while reading audio: " + *readError);
    if (const std::uint32_t frames = output->frameLength(); frames > 0) {
      // The output is mono, deinterleaved float, so channel 0 holds the frames contiguously and
      // they go to the file as raw bytes.
      const float* channel = output->floatChannelData(0);
      if (!channel) throw AudioSourceError::processingFailed("Missing channel data during conversion");
      out.write(channel, static_cast<std::size_t>(frames) * sizeof(float));
      total += frames;
    }
    // The frames of the final call are written before returning; any other status converts again.
    if (status == PcmConverter::OutputStatus::endOfStream) return total;
  }
}

}  // namespace

AudioSourceFactory::AudioSourceFactory(std::optional<std::filesystem::path> temporaryDirectory)
    : logger_("AudioSourceFactory"), temporaryDirectory_(std::move(temporaryDirectory)) {}

std::filesystem::path AudioSourceFactory::temporaryDirectory() const {
  // The directory given at construction if there is one, otherwise the shared temporary folder.
  return temporaryDirectory_ ? *temporaryDirectory_ : platform::XdgFolders::shared().temporary();
}

long long AudioSourceFactory::outputFramesPerBlock(double inputRate, double outputRate) {
  return static_cast<long long>(std::ceil(outputRate * inputBlockFrames / inputRate));
}

AudioSourceFactory::Result AudioSourceFactory::makeDiskBackedSource(const std::filesystem::path& audioFile,
                                                                    int targetSampleRate) const {
  const auto start = std::chrono::steady_clock::now();
  try {
    AudioFile file(audioFile);
    const AudioFormat inputFormat = file.processingFormat();
    // Mono, 32-bit float, deinterleaved: the layout that DiskBackedAudioSampleSource reads back.
    const auto outputFormat = AudioFormat::make(AudioCommonFormat::pcmFloat32, targetSampleRate, 1, false);
    if (!outputFormat)
      throw AudioSourceError::processingFailed("Invalid target sample rate " + std::to_string(targetSampleRate));

    PendingTemporaryFile temporary(temporaryDirectory() / ("tessaroaudio-streaming-" + makeUUID() + ".raw"));
    if (!temporary.created())
      throw AudioSourceError::processingFailed("Failed to create temporary audio buffer at " + temporary.path().string());

    auto converter = PcmConverter::make(inputFormat, *outputFormat);
    if (!converter)
      throw AudioSourceError::processingFailed("Unsupported audio format " + inputFormat.description() +
                                               "; failed to create converter");
    logger_.debug("Streaming conversion " + doubleText(inputFormat.sampleRate) + "Hz×" +
                  std::to_string(inputFormat.channelCount) + "ch → " + doubleText(outputFormat->sampleRate) + "Hz×" +
                  std::to_string(outputFormat->channelCount) + "ch");

    long long written = 0;
    try {
      written = streamConversion(file, *converter, temporary);
    } catch (const std::exception& error) {
      logger_.error(std::string("Streaming conversion failed before file mapping: ") + error.what());
      // Logged and rethrown here; an error that is not an AudioSourceError is then logged again
      // and wrapped by the outer handler.
      throw;
    }
    // Must come before the mapping so that the mapped file holds every written sample; a throw
    // here still removes the file.
    temporary.synchronizeAndClose();

    std::error_code sizeError;
    const auto size = std::filesystem::file_size(temporary.path(), sizeError);
    if (!sizeError) logger_.debug("Streaming audio temp file size=" + std::to_string(size) + " bytes");
    logger_.debug("Streaming audio total samples=" + std::to_string(written));

    // handOn follows only once TemporarySampleFile has been built. If that construction throws,
    // the pending file's destructor still deletes the file; after the hand-over, deletion belongs
    // to TemporarySampleFile.
    auto mapped = std::make_shared<const TemporarySampleFile>(temporary.path());
    temporary.handOn();
    DiskBackedAudioSampleSource source(std::move(mapped), temporary.path());
    // A mismatch is only logged; the source keeps the count taken from the file size.
    if (source.sampleCount() != written)
      logger_.warning("Mapped sample count mismatch (reported=" + std::to_string(source.sampleCount()) +
                      ", tracked=" + std::to_string(written) + "); continuing");
    const double loadDuration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return Result{std::move(source), loadDuration};
  } catch (const AudioSourceError&) {
    throw;
  } catch (const std::exception& error) {
    const std::string text = std::string("Streaming audio source creation failed: ") + error.what();
    logger_.error(text);
    throw AudioSourceError::processingFailed(text);
  }
}

}  // namespace tessaro
