/*
 * Turns PCM buffers, sample buffers, audio files and mono float arrays at a known rate into one
 * float array in the converter's target format. A buffer not already in that format goes through
 * convertBuffer: three or more channels are averaged and interpolated linearly, and anything else
 * is run through a PcmConverter at mastering quality followed by a drain loop. Files are read
 * block by block, each block is reduced to mono by extractMonoFloat32, and the joined samples are
 * resampled once through resampleMono. Every method is const and reads only the target format, the
 * debug flag and the logger; failures are thrown as AudioConverterError values built by the
 * factories below.
 */
#include "TessaroAudio/Shared/AudioConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "TessaroAudio/Shared/AudioFile.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/PcmConverter.h"

namespace tessaro {

// Callers in this file turn an empty resampler message into nullopt, so the text reads "Unknown
// error" instead of ending at the colon.
AudioConverterError AudioConverterError::conversionFailed(const std::optional<std::string>& underlying) {
  return {Kind::conversionFailed, "Audio conversion failed: " + underlying.value_or("Unknown error")};
}

// The status is any nonzero code copyPCMData returned, written in decimal.
AudioConverterError AudioConverterError::sampleBufferCopyFailed(std::int32_t status) {
  return {Kind::sampleBufferCopyFailed,
          "Failed to copy samples from CMSampleBuffer (status: " + std::to_string(status) + ")"};
}

AudioConverterError AudioConverterError::failedToCreateConverter() {
  return {Kind::failedToCreateConverter, "Failed to create audio converter"};
}

AudioConverterError AudioConverterError::failedToCreateBuffer() {
  return {Kind::failedToCreateBuffer, "Failed to create conversion buffer"};
}

AudioConverterError AudioConverterError::sampleBufferFormatMissing() {
  return {Kind::sampleBufferFormatMissing, "Sample buffer is missing a valid audio format description."};
}

AudioConverterError AudioConverterError::failedToCreateSourceFormat() {
  return {Kind::failedToCreateSourceFormat, "Failed to create a source audio format description for CMSampleBuffer."};
}

namespace {

// Capacity of the single buffer that is reused after the first conversion pass to collect what the
// resampler still holds.
constexpr std::uint32_t drainFrames = 4096;
// Floor on frames per file read, so a file that claims a tiny rate or holds few bytes is still
// read in blocks of at least 4096 frames.
constexpr std::uint32_t minimumFileBlock = 4096;

// The most frames a file of this size can hold uncompressed: a frame takes at
// least a byte. 0 when the size cannot be read.
std::int64_t framesTheFileCanHold(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) return 0;
  // Sizes beyond the int64 range are clamped before the cast so they cannot turn negative.
  return static_cast<std::int64_t>(std::min<std::uintmax_t>(bytes, std::numeric_limits<std::int64_t>::max()));
}

// Rejects, through make, a non-finite or non-positive rate and zero channels, and also rejects any
// sample type but 32-bit float; interleaved and multi-channel targets pass unchanged.
AudioFormat validTarget(const AudioFormat& format) {
  if (!AudioFormat::make(format.commonFormat, format.sampleRate, format.channelCount, format.interleaved) ||
      format.commonFormat != AudioCommonFormat::pcmFloat32)
    throw std::invalid_argument("an audio converter needs a 32-bit float target with a positive rate");
  return format;
}

AudioFormat monoFloat(double sampleRate) {
  auto format = AudioFormat::make(AudioCommonFormat::pcmFloat32, sampleRate, 1, false);
  if (!format) throw std::invalid_argument("an audio converter needs a finite, positive sample rate");
  return *format;
}

// Appends channel 0's frameLength samples, stepping by floatStride: a stride of 2 takes
// samples[0], samples[2], samples[4] and so on. A null channel pointer or an empty buffer appends
// nothing.
void appendFirstChannel(const AudioPCMBuffer& buffer, std::vector<float>& out) {
  const float* samples = buffer.floatChannelData(0);
  if (!samples || buffer.frameLength() == 0) return;
  const std::size_t stride = buffer.floatStride();
  if (stride == 1) {
    out.insert(out.end(), samples, samples + buffer.frameLength());
  } else {
    for (std::uint32_t i = 0; i < buffer.frameLength(); ++i) out.push_back(samples[i * stride]);
  }
}

// Hands the converter `buffer` on the first pull and the end of the stream after.
PcmConverter::InputBlock oneShot(const AudioPCMBuffer& buffer) {
  // The buffer is captured by reference, so it must outlive every pull; the mutable flag makes the
  // second and every later pull report endOfStream.
  return [&buffer, delivered = false](PcmConverter::InputStatus& status) mutable -> const AudioPCMBuffer* {
    if (delivered) {
      status = PcmConverter::InputStatus::endOfStream;
      return nullptr;
    }
    delivered = true;
    status = PcmConverter::InputStatus::haveData;
    return &buffer;
  };
}

}  // namespace

AudioFormat AudioConverter::defaultTargetFormat() { return monoFloat(16000); }

AudioConverter::AudioConverter(bool debug) : AudioConverter(defaultTargetFormat(), debug) {}

// validTarget runs in the initialiser, so a bad format throws before any member is used.
AudioConverter::AudioConverter(const AudioFormat& targetFormat, bool debug)
    : logger_("AudioConverter"), targetFormat_(validTarget(targetFormat)), debug_(debug) {}

AudioConverter::AudioConverter(double sampleRate, bool debug) : AudioConverter(monoFloat(sampleRate), debug) {}

// A match needs equal rate, channel count, sample type and layout: a 16 kHz mono interleaved
// buffer does not match the default deinterleaved target, so it is converted even though only its
// layout differs.
std::vector<float> AudioConverter::resampleBuffer(const AudioPCMBuffer& buffer) const {
  if (isTargetFormat(buffer.format())) {
    std::vector<float> samples;
    appendFirstChannel(buffer, samples);
    return samples;
  }
  return convertBuffer(buffer, targetFormat_);
}

// Always converts, even when the sample buffer is already in the target format, because this path
// skips the isTargetFormat check.
std::vector<float> AudioConverter::resampleSampleBuffer(const MediaSampleBuffer& sampleBuffer) const {
  return convertBuffer(extractAVAudioPCMBuffer(sampleBuffer), targetFormat_);
}

// Throws sampleBufferFormatMissing when there is no description, failedToCreateSourceFormat for a
// layout fromStreamDescription rejects, and failedToCreateBuffer for a frame count below 0 or
// above the 32-bit range. A zero-frame sample buffer yields an empty buffer without calling
// copyPCMData.
AudioPCMBuffer AudioConverter::extractAVAudioPCMBuffer(const MediaSampleBuffer& sampleBuffer) const {
  if (!sampleBuffer.formatDescription) throw AudioConverterError::sampleBufferFormatMissing();
  const auto format = AudioFormat::fromStreamDescription(*sampleBuffer.formatDescription);
  if (!format) throw AudioConverterError::failedToCreateSourceFormat();
  const std::int64_t frames = sampleBuffer.numSamples;
  if (frames < 0 || frames > std::numeric_limits<std::uint32_t>::max())
    throw AudioConverterError::failedToCreateBuffer();
  auto buffer = AudioPCMBuffer::make(*format, static_cast<std::uint32_t>(frames));
  if (!buffer) throw AudioConverterError::failedToCreateBuffer();
  buffer->setFrameLength(static_cast<std::uint32_t>(frames));
  if (frames > 0) {
    if (const std::int32_t status = sampleBuffer.copyPCMData(0, frames, *buffer); status != 0)
      throw AudioConverterError::sampleBufferCopyFailed(status);
  }
  return std::move(*buffer);
}

// Empty input returns empty before any format is built, so even an invalid rate gives an empty
// result; equal rates return a copy without touching the samples.
std::vector<float> AudioConverter::resample(const std::vector<float>& samples, double sampleRate) const {
  if (samples.empty()) return {};
  if (sampleRate == targetFormat_.sampleRate) return samples;
  return resampleMono(samples, sampleRate, targetFormat_.sampleRate);
}

// Wraps the samples in a mono deinterleaved float buffer at `from` and converts it to mono at
// `to`; with one source channel, convertBuffer always picks the PcmConverter path.
std::vector<float> AudioConverter::resampleMono(const std::vector<float>& samples, double from, double to) const {
  const auto source = AudioFormat::make(AudioCommonFormat::pcmFloat32, from, 1, false);
  if (!source) throw AudioConverterError::failedToCreateSourceFormat();
  // Frame counts are 32-bit, so longer arrays are refused instead of being truncated by the cast.
  if (samples.size() > std::numeric_limits<std::uint32_t>::max()) throw AudioConverterError::failedToCreateBuffer();
  auto buffer = AudioPCMBuffer::make(*source, static_cast<std::uint32_t>(samples.size()));
  if (!buffer) throw AudioConverterError::failedToCreateBuffer();
  buffer->setFrameLength(static_cast<std::uint32_t>(samples.size()));
  std::copy(samples.begin(), samples.end(), buffer->floatChannelData(0));
  const auto destination = AudioFormat::make(AudioCommonFormat::pcmFloat32, to, 1, false);
  // An invalid destination rate is also reported as failedToCreateSourceFormat.
  if (!destination) throw AudioConverterError::failedToCreateSourceFormat();
  return convertBuffer(*buffer, *destination);
}

std::vector<float> AudioConverter::resampleAudioFile(const std::filesystem::path& path) const {
  AudioFile file(path);
  const AudioFormat format = file.processingFormat();
  const double rate = format.sampleRate;
  // A header's length, rate and channels are claims, not promises: a few
  // hundred damaged bytes can claim days of audio, a megahertz and eight
  // channels, and a format that cannot tell its length claims an enormous
  // one. What is allocated before frames arrive is bounded by what the file
  // can hold: the result reserves no more, and a block (about one second,
  // never less than 4096 frames) is no longer. A compressed file holding more
  // frames than bytes grows the result as its blocks arrive.
  const std::int64_t holds = framesTheFileCanHold(path);
  // block = max(4096, min(rate, holds)), with the rate truncated. A 44.1 kHz file of a million
  // bytes reads 44100 frames at a time, a header claiming 1 MHz in 10000 bytes reads 10000, and a
  // 500-byte file reads 4096.
  const auto block = static_cast<std::uint32_t>(
      std::max<std::int64_t>(minimumFileBlock, std::min(static_cast<std::int64_t>(rate), holds)));
  std::vector<float> samples;
  // A negative claimed length reserves nothing, and an inflated one reserves at most holds.
  samples.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(file.length(), 0, holds)));

  while (file.framePosition() < file.length()) {
    // The claimed length only bounds the loop; a file shorter than its header ends through the
    // zero-length check below.
    const auto frames = static_cast<std::uint32_t>(std::min<std::int64_t>(file.length() - file.framePosition(), block));
    // A fresh buffer for each block, in the processing format, which is the only format
    // AudioFile::read accepts.
    auto buffer = AudioPCMBuffer::make(format, frames);
    if (!buffer) throw AudioConverterError::failedToCreateBuffer();
    try {
      file.read(*buffer);
    } catch (const AudioFileError&) {
      // What was read before a failure is kept; a file unreadable from the start is an error.
      if (samples.empty()) throw;
      break;
    }
    if (buffer->frameLength() == 0) break;
    // Each block is reduced to mono as it arrives, so only mono samples accumulate.
    const auto mono = extractMonoFloat32(*buffer);
    samples.insert(samples.end(), mono.begin(), mono.end());
  }
  if (samples.empty()) return {};
  // The whole file is resampled in one call, so block boundaries do not each start a new
  // resampler.
  if (rate != targetFormat_.sampleRate) return resampleMono(samples, rate, targetFormat_.sampleRate);
  return samples;
}

// Mono, deinterleaved 32-bit float blocks are copied directly. Any other layout goes through a
// PcmConverter to mono float at the block's own rate, and because the rate is unchanged, an output
// of the block's capacity holds everything, so one convert call is made with no drain loop.
std::vector<float> AudioConverter::extractMonoFloat32(const AudioPCMBuffer& block) const {
  if (block.frameLength() == 0) return {};
  const AudioFormat& format = block.format();
  if (format.channelCount == 1 && format.commonFormat == AudioCommonFormat::pcmFloat32 && !format.interleaved) {
    std::vector<float> samples;
    appendFirstChannel(block, samples);
    return samples;
  }
  const auto mono = AudioFormat::make(AudioCommonFormat::pcmFloat32, format.sampleRate, 1, false);
  if (!mono) throw AudioConverterError::failedToCreateSourceFormat();
  auto converter = PcmConverter::make(format, *mono);
  if (!converter) throw AudioConverterError::failedToCreateConverter();
  auto output = AudioPCMBuffer::make(*mono, block.frameCapacity());
  if (!output) throw AudioConverterError::failedToCreateBuffer();
  std::string error;
  if (converter->convert(*output, error, oneShot(block)) == PcmConverter::OutputStatus::error)
    throw AudioConverterError::conversionFailed(error.empty() ? std::nullopt : std::optional(error));
  std::vector<float> samples;
  appendFirstChannel(*output, samples);
  return samples;
}

std::vector<float> AudioConverter::convertBuffer(const AudioPCMBuffer& buffer, const AudioFormat& destination) const {
  // Three or more channels take the averaging path; one or two go to the PcmConverter.
  if (buffer.format().channelCount >= 3) return linearResample(buffer, destination);
  return resampleWithConverter(buffer, destination);
}

std::vector<float> AudioConverter::resampleWithConverter(const AudioPCMBuffer& buffer,
                                                         const AudioFormat& destination) const {
  auto converter = PcmConverter::make(buffer.format(), destination, PcmConverter::Quality::mastering);
  if (!converter) throw AudioConverterError::failedToCreateConverter();
  // Output frames expected from the rate ratio, rounded up: 4800 frames from 48 kHz to 16 kHz
  // gives 1600, and 1000 frames from 44.1 kHz to 16 kHz gives ceil(362.81) = 363.
  const double expected =
      std::ceil(destination.sampleRate / buffer.format().sampleRate * static_cast<double>(buffer.frameLength()));
  if (expected > std::numeric_limits<std::uint32_t>::max()) throw AudioConverterError::failedToCreateBuffer();
  const auto capacity = static_cast<std::uint32_t>(expected);
  std::vector<float> samples;
  samples.reserve(capacity);

  const auto input = oneShot(buffer);
  auto fail = [](const std::string& error) {
    return AudioConverterError::conversionFailed(error.empty() ? std::nullopt : std::optional(error));
  };
  // One pass sized for the whole expected output, then one small buffer,
  // reused, until the resampler has flushed everything it holds (usually
  // nothing: the first pass ends when the output is exactly full). A mono
  // first pass writes straight into the result.
  std::string error;
  PcmConverter::OutputStatus status;
  if (destination.channelCount == 1) {
    // The result is first sized to the full capacity, then cut back to the frames the converter
    // actually wrote.
    samples.resize(capacity);
    auto output = AudioPCMBuffer::overMemory(destination, samples.data(), capacity);
    if (!output) throw AudioConverterError::failedToCreateBuffer();
    status = converter->convert(*output, error, input);
    if (status == PcmConverter::OutputStatus::error) throw fail(error);
    samples.resize(output->frameLength());
  } else {
    // A multi-channel destination converts into its own buffer, and only its first channel is
    // kept.
    auto output = AudioPCMBuffer::make(destination, capacity);
    if (!output) throw AudioConverterError::failedToCreateBuffer();
    status = converter->convert(*output, error, input);
    if (status == PcmConverter::OutputStatus::error) throw fail(error);
    appendFirstChannel(*output, samples);
  }
  auto drain = AudioPCMBuffer::make(destination, drainFrames);
  if (!drain) throw AudioConverterError::failedToCreateBuffer();
  // Runs at least once, whatever the first pass returned, and stops only on endOfStream; each pass
  // appends what drain received.
  do {
    status = converter->convert(*drain, error, input);
    if (status == PcmConverter::OutputStatus::error) throw fail(error);
    appendFirstChannel(*drain, samples);
  } while (status != PcmConverter::OutputStatus::endOfStream);

  if (debug_) {
    logger_.debug("Audio conversion: " + std::to_string(buffer.frameLength()) + " samples → " +
                  std::to_string(samples.size()) + " samples, ratio: " +
                  doubleText(static_cast<double>(samples.size()) / static_cast<double>(buffer.frameLength())));
  }
  return samples;
}

// Averages all channels into mono and returns that directly when the rates match; otherwise it
// interpolates between neighbouring mono samples with no filtering. The result is mono whatever
// the destination's channel count.
std::vector<float> AudioConverter::linearResample(const AudioPCMBuffer& buffer, const AudioFormat& destination) const {
  // Only channel 0 is checked for data, yet the loop below reads every channel at i times
  // floatStride.
  if (!buffer.floatChannelData(0)) throw AudioConverterError::failedToCreateBuffer();
  const std::size_t n = buffer.frameLength();
  const std::uint32_t k = buffer.format().channelCount;
  const std::size_t stride = buffer.floatStride();
  // The weight is computed once in single precision and the sum runs over
  // the channels in order, starting at 0.
  const float weight = 1.0f / static_cast<float>(k);
  std::vector<float> mono(n);
  for (std::size_t i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (std::uint32_t c = 0; c < k; ++c) sum += buffer.floatChannelData(c)[i * stride];
    mono[i] = weight * sum;
  }
  const double inputRate = buffer.format().sampleRate;
  if (inputRate == destination.sampleRate) return mono;

  const double ratio = inputRate / destination.sampleRate;
  // Output length is n divided by the rate ratio, truncated: 48000 frames from 48 kHz to 16 kHz
  // gives ratio 3 and 16000 outputs.
  const auto m = static_cast<std::size_t>(static_cast<double>(n) / ratio);
  std::vector<float> out(m, 0.0f);
  for (std::size_t i = 0; i < m; ++i) {
    // With ratio 2.75625 (44.1 kHz to 16 kHz), i = 1 gives p = 2.75625, j = 2 and f = 0.75625, so
    // out[1] = 0.24375 × mono[2] + 0.75625 × mono[3]. With ratio 3 every f is 0, and out[i] is
    // mono[3i].
    const double p = ratio * static_cast<double>(i);
    const auto j = static_cast<std::size_t>(p);
    if (j + 1 < n) {
      const auto f = static_cast<float>(p - static_cast<double>(j));
      out[i] = (1.0f - f) * mono[j] + mono[j + 1] * f;
    } else if (j < n) {
      out[i] = mono[j];
    }
  }
  if (debug_) {
    logger_.debug("Manual resampling: " + std::to_string(k) + " channels → mono, " + doubleText(inputRate) + "Hz → " +
                  doubleText(destination.sampleRate) + "Hz");
  }
  return out;
}

}  // namespace tessaro
