#include "TessaroAudio/Shared/PcmConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

soxr_t handle(void* resampler) { return static_cast<soxr_t>(resampler); }

}  // namespace

std::unique_ptr<PcmConverter> PcmConverter::make(const AudioFormat& input, const AudioFormat& output,
                                                 Quality quality) {
  if (!AudioFormat::make(input.commonFormat, input.sampleRate, input.channelCount, input.interleaved) ||
      !AudioFormat::make(output.commonFormat, output.sampleRate, output.channelCount, output.interleaved) ||
      output.commonFormat != AudioCommonFormat::pcmFloat32)
    return nullptr;
  soxr_t resampler = nullptr;
  if (input.sampleRate != output.sampleRate) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t spec = soxr_quality_spec(quality == Quality::mastering ? SOXR_VHQ : SOXR_HQ, 0);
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

PcmConverter::~PcmConverter() { soxr_delete(handle(resampler_)); }

void PcmConverter::mapChannels(const AudioPCMBuffer& buffer, std::vector<float>& mapped) {
  const std::size_t frames = buffer.frameLength();
  const std::uint32_t in = input_.channelCount;
  const std::uint32_t out = output_.channelCount;
  mapped.assign(frames * out, 0.0f);
  auto& channel = channelScratch_;
  channel.resize(frames);
  if (out == 1 && in > 1) {
    for (std::uint32_t c = 0; c < in; ++c) {
      buffer.copyChannelAsFloat(c, channel.data());
      for (std::size_t i = 0; i < frames; ++i) mapped[i] += channel[i];
    }
    const float weight = 1.0f / static_cast<float>(in);
    for (float& value : mapped) value *= weight;
    return;
  }
  for (std::uint32_t c = 0; c < out; ++c) {
    const std::uint32_t source = in == 1 ? 0 : c;
    if (source >= in) continue;
    buffer.copyChannelAsFloat(source, channel.data());
    for (std::size_t i = 0; i < frames; ++i) mapped[i * out + c] = channel[i];
  }
}

void PcmConverter::appendPending(const float* frames, std::size_t count) {
  if (pendingOffset_ > 0 && pendingOffset_ * output_.channelCount == pending_.size()) {
    pending_.clear();
    pendingOffset_ = 0;
  }
  pending_.insert(pending_.end(), frames, frames + count * output_.channelCount);
}

bool PcmConverter::resample(const float* frames, std::size_t count, std::string& error) {
  const std::uint32_t channels = output_.channelCount;
  const double ratio = output_.sampleRate / input_.sampleRate;
  while (count > 0) {
    const std::size_t room = static_cast<std::size_t>(std::ceil(static_cast<double>(count) * ratio)) + 256;
    resampled_.resize(room * channels);
    std::size_t used = 0;
    std::size_t produced = 0;
    if (soxr_error_t failure = soxr_process(handle(resampler_), frames, count, &used, resampled_.data(), room,
                                            &produced)) {
      error = failure;
      return false;
    }
    appendPending(resampled_.data(), produced);
    frames += used * channels;
    count -= used;
  }
  return true;
}

bool PcmConverter::flush(std::string& error) {
  const std::uint32_t channels = output_.channelCount;
  constexpr std::size_t block = 4096;
  resampled_.resize(block * channels);
  for (;;) {
    std::size_t produced = 0;
    if (soxr_error_t failure =
            soxr_process(handle(resampler_), nullptr, 0, nullptr, resampled_.data(), block, &produced)) {
      error = failure;
      return false;
    }
    if (produced == 0) return true;
    appendPending(resampled_.data(), produced);
  }
}

PcmConverter::OutputStatus PcmConverter::convert(AudioPCMBuffer& output, std::string& error,
                                                 const InputBlock& input) {
  const std::uint32_t channels = output_.channelCount;
  const std::uint32_t capacity = output.frameCapacity();
  std::uint32_t written = 0;
  output.setFrameLength(0);
  if (!(output.format() == output_)) {
    error = "output buffer is not in the converter's output format";
    return OutputStatus::error;
  }

  for (;;) {
    const std::size_t available = pending_.size() / channels - pendingOffset_;
    const std::size_t take = std::min<std::size_t>(available, capacity - written);
    if (take > 0) {
      const float* source = pending_.data() + pendingOffset_ * channels;
      for (std::uint32_t c = 0; c < channels; ++c) {
        float* destination = output.floatChannelData(c);
        const std::size_t stride = output.floatStride();
        for (std::size_t i = 0; i < take; ++i) destination[(written + i) * stride] = source[i * channels + c];
      }
      pendingOffset_ += take;
      written += static_cast<std::uint32_t>(take);
      output.setFrameLength(written);
    }
    const bool drained = pendingOffset_ * channels == pending_.size();
    if (finished_ && drained) return OutputStatus::endOfStream;
    if (written == capacity) return OutputStatus::haveData;

    if (inputEnded_) {
      if (resampler_ && !flush(error)) return OutputStatus::error;
      finished_ = true;
      continue;
    }
    InputStatus status = InputStatus::endOfStream;
    const AudioPCMBuffer* next = input(status);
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
    mapChannels(*next, mapped_);
    if (resampler_) {
      if (!resample(mapped_.data(), next->frameLength(), error)) return OutputStatus::error;
    } else {
      appendPending(mapped_.data(), next->frameLength());
    }
  }
}

}  // namespace tessaro
