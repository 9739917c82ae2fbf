/*
 * Converts PCM audio to 32-bit float with another channel count and, when the sample rates differ,
 * another rate via libsoxr. convert pulls input buffers from a callback one at a time. produce
 * turns the current buffer into output frames, and mapChannels first maps a block of it to
 * interleaved floats in the output channel layout. Progress is kept across calls in current_,
 * consumed_, inputEnded_ and finished_, so repeated convert calls with small output buffers
 * continue where the last one stopped. After the input ends, the resampler is drained before end
 * of stream is reported.
 */
#include "TessaroAudio/Shared/PcmConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessaro {
namespace {

// Input frames mapped and handed to the resampler at a time: small enough to
// stay in cache, large enough to keep calls few.
constexpr std::size_t blockFrames = 8192;

soxr_t soxrHandle(void* resampler) { return static_cast<soxr_t>(resampler); }

// out[i] = (left[i] + right[i]) * weight, four frames at a time in vector
// registers: each lane does the same addition and multiplication in single
// precision as the one-at-a-time loop, so the results are the same bits.
void averageTwoPlanes(const float* left, const float* right, float weight, float* out, std::size_t count) {
  using Lanes = float __attribute__((vector_size(16)));
  // Loads and stores go through memcpy, so the float arrays need no 16-byte alignment.
  const Lanes weights = {weight, weight, weight, weight};
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Lanes l;
    Lanes r;
    std::memcpy(&l, left + i, sizeof l);
    std::memcpy(&r, right + i, sizeof r);
    const Lanes mixed = (l + r) * weights;
    std::memcpy(out + i, &mixed, sizeof mixed);
  }
  // The tail of fewer than four frames, computed the same way.
  for (; i < count; ++i) out[i] = (left[i] + right[i]) * weight;
}

}  // namespace

std::unique_ptr<PcmConverter> PcmConverter::make(const AudioFormat& input, const AudioFormat& output,
                                                 Quality quality) {
  // Both formats must pass AudioFormat::make, and only float32 output is supported.
  if (!AudioFormat::make(input.commonFormat, input.sampleRate, input.channelCount, input.interleaved) ||
      !AudioFormat::make(output.commonFormat, output.sampleRate, output.channelCount, output.interleaved) ||
      output.commonFormat != AudioCommonFormat::pcmFloat32)
    return nullptr;
  soxr_t resampler = nullptr;
  // With equal rates resampler_ stays null, and produce copies mapped frames without resampling.
  if (input.sampleRate != output.sampleRate) {
    soxr_error_t error = nullptr;
    // Interleaved float32 on both sides, which is why mapChannels always yields interleaved
    // output-channel frames.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t spec = soxr_quality_spec(quality == Quality::mastering ? SOXR_VHQ : SOXR_HQ, 0);
    // The resampler runs on the output channel count because channels are mapped before
    // resampling.
    resampler = soxr_create(input.sampleRate, output.sampleRate, output.channelCount, &error, &io, &spec, nullptr);
    if (error || !resampler) {
      soxr_delete(resampler);
      return nullptr;
    }
  }
  return std::unique_ptr<PcmConverter>(new PcmConverter(input, output, resampler));
}

PcmConverter::PcmConverter(const AudioFormat& input, const AudioFormat& output, void* resampler)
    : input_(input), output_(output), resampler_(resampler) {}

PcmConverter::~PcmConverter() { soxr_delete(soxrHandle(resampler_)); }

const float* PcmConverter::mapChannels(std::size_t from, std::size_t count, float* scratch) {
  const AudioPCMBuffer& buffer = *current_;
  const std::uint32_t in = input_.channelCount;
  const std::uint32_t out = output_.channelCount;
  const bool isFloat = input_.commonFormat == AudioCommonFormat::pcmFloat32;
  // Floats between consecutive frames of one float channel; converted channels are contiguous, so
  // their stride is 1.
  const std::size_t stride = isFloat ? buffer.floatStride() : 1;
  // Already interleaved floats of the output's channel count: used in place.
  if (isFloat && in == out && (in == 1 || input_.interleaved)) return buffer.floatChannelData(0) + from * in;

  // One channel's frames as floats: in place for float input, else converted.
  auto channel = [&](std::uint32_t c) -> const float* {
    if (isFloat) return buffer.floatChannelData(c) + from * stride;
    // channelScratch_ is shared by every call, so a returned pointer is valid only until the next
    // call; each loop below finishes with one channel before asking for another.
    channelScratch_.resize(count);
    buffer.copyChannelAsFloat(c, from, count, channelScratch_.data());
    return channelScratch_.data();
  };

  // Downmix to mono.
  if (out == 1 && in > 1) {
    // The average of the channels: summed in order from 0, then weighted.
    const float weight = 1.0f / static_cast<float>(in);
    if (isFloat && in == 2) {
      const float* left = channel(0);
      const float* right = channel(1);
      // Stride 1 means separate planes, which the vector helper can read directly.
      if (stride == 1) {
        averageTwoPlanes(left, right, weight, scratch, count);
      } else {
        for (std::size_t i = 0; i < count; ++i) scratch[i] = (left[i * stride] + right[i * stride]) * weight;
      }
      return scratch;
    }
    std::fill_n(scratch, count, 0.0f);
    for (std::uint32_t c = 0; c < in; ++c) {
      const float* samples = channel(c);
      for (std::size_t i = 0; i < count; ++i) scratch[i] += samples[i * stride];
    }
    for (std::size_t i = 0; i < count; ++i) scratch[i] *= weight;
    return scratch;
  }
  // Mono input goes to every output channel. Otherwise channel c feeds output c: with 2 inputs and
  // 4 outputs, outputs 2 and 3 are silent, and with 4 inputs and 2 outputs, inputs 2 and 3 are
  // dropped.
  for (std::uint32_t c = 0; c < out; ++c) {
    const std::uint32_t source = in == 1 ? 0 : c;
    if (source >= in) {
      for (std::size_t i = 0; i < count; ++i) scratch[i * out + c] = 0.0f;
      continue;
    }
    const float* samples = channel(source);
    for (std::size_t i = 0; i < count; ++i) scratch[i * out + c] = samples[i * stride];
  }
  return scratch;
}

long long PcmConverter::produce(float* destination, std::size_t room, std::string& error) {
  const std::uint32_t channels = output_.channelCount;
  if (!current_) {
    // The input has ended: what the resampler still holds.
    std::size_t produced = 0;
    if (resampler_) {
      if (soxr_error_t failure = soxr_process(soxrHandle(resampler_), nullptr, 0, nullptr, destination, room, &produced)) {
        error = failure;
        return -1;
      }
    }
    // No output after the input has ended means nothing is left to drain. Without a resampler this
    // happens on the first call.
    if (produced == 0) finished_ = true;
    return static_cast<long long>(produced);
  }

  const std::size_t left = current_->frameLength() - consumed_;
  if (!resampler_) {
    const std::size_t count = std::min(left, room);
    // mapChannels either writes into destination or returns a pointer into the input; only the
    // latter needs a copy.
    const float* mapped = mapChannels(consumed_, count, destination);
    if (mapped != destination) std::copy_n(mapped, count * channels, destination);
    consumed_ += count;
    return static_cast<long long>(count);
  }
  // At most blockFrames input frames per call, which matches the scratch size below.
  const std::size_t count = std::min(left, blockFrames);
  scratch_.resize(blockFrames * channels);
  const float* mapped = mapChannels(consumed_, count, scratch_.data());
  std::size_t used = 0;
  std::size_t produced = 0;
  if (soxr_error_t failure = soxr_process(soxrHandle(resampler_), mapped, count, &used, destination, room, &produced)) {
    error = failure;
    return -1;
  }
  // soxr may take fewer frames than offered; only the frames it used are consumed, and the rest
  // are offered again.
  consumed_ += used;
  return static_cast<long long>(produced);
}

PcmConverter::OutputStatus PcmConverter::convert(AudioPCMBuffer& output, std::string& error,
                                                 const InputBlock& input) {
  // Cleared first, so a call that fails reports no frames.
  output.setFrameLength(0);
  if (!(output.format() == output_)) {
    error = "output buffer is not in the converter's output format";
    return OutputStatus::error;
  }
  const std::uint32_t channels = output_.channelCount;
  const std::uint32_t capacity = output.frameCapacity();
  // Interleaved frames can be written in place; separate channel planes go
  // through staging and are spread out after each step.
  const bool direct = channels == 1 || output_.interleaved;
  std::uint32_t written = 0;

  while (written < capacity && !finished_) {
    // An exhausted buffer is released so the callback is asked for the next one.
    if (current_ && consumed_ == current_->frameLength()) current_ = nullptr;
    if (!current_ && !inputEnded_) {
      InputStatus status = InputStatus::endOfStream;
      const AudioPCMBuffer* next = input(status);
      // Either signal ends the input for good; later passes drain the resampler.
      if (status == InputStatus::endOfStream || !next) {
        inputEnded_ = true;
        continue;
      }
      if (!(next->format() == input_)) {
        error = "input buffer is not in the converter's input format";
        return OutputStatus::error;
      }
      // An empty buffer means nothing is available yet: hand back what there is.
      if (next->frameLength() == 0) return written > 0 ? OutputStatus::haveData : OutputStatus::inputRanDry;
      // Kept across convert calls, so the callback's buffer must stay valid until all of its
      // frames are consumed.
      current_ = next;
      consumed_ = 0;
    }

    const std::size_t room = capacity - written;
    float* destination = nullptr;
    if (direct) {
      destination = output.floatChannelData(0) + static_cast<std::size_t>(written) * channels;
    } else {
      // Deinterleaved output is staged interleaved, then spread into the planes.
      staging_.resize(room * channels);
      destination = staging_.data();
    }
    const long long produced = produce(destination, room, error);
    if (produced < 0) return OutputStatus::error;
    if (!direct) {
      for (std::uint32_t c = 0; c < channels; ++c) {
        float* plane = output.floatChannelData(c) + written;
        for (long long i = 0; i < produced; ++i) plane[i] = staging_[static_cast<std::size_t>(i) * channels + c];
      }
    }
    written += static_cast<std::uint32_t>(produced);
    output.setFrameLength(written);
  }
  // haveData also means the output filled before the input ran out.
  return finished_ ? OutputStatus::endOfStream : OutputStatus::haveData;
}

}  // namespace tessaro
