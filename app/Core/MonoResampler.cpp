/*
 * Wraps a single-channel libsoxr float converter to 16 kHz behind an opaque struct, so soxr.h
 * stays out of the header. process and finish share run, which loops soxr_process into a scratch
 * buffer and appends each produced sample as int16. finish passes a null input, which makes soxr
 * flush what it holds.
 */
#include "app/Core/MonoResampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tolvane {

struct MonoResampler::Soxr {
  soxr_t handle = nullptr;
  ~Soxr() {
    if (handle != nullptr) soxr_delete(handle);
  }
};

// 0.5 gives 16384, -1.0 gives -32768, and 1.0 gives 32768, clamped to 32767.
std::int16_t toInt16(float sample) {
  const double scaled = std::round(static_cast<double>(sample) * 32768.0);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

MonoResampler::MonoResampler(double inputRate) : soxr_(std::make_unique<Soxr>()), ratio_(kTargetRate / inputRate) {
  if (!(inputRate > 0)) throw std::runtime_error("invalid input rate");
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_->handle = soxr_create(inputRate, kTargetRate, 1, &error, &io, &quality, nullptr);
  if (error != nullptr || soxr_->handle == nullptr)
    throw std::runtime_error(std::string("cannot build the resampler: ") + (error ? error : "unknown error"));
}

MonoResampler::~MonoResampler() = default;

bool MonoResampler::run(const float* input, std::size_t frames, std::vector<std::int16_t>& output) {
  // Capacity as the converter may need it: the ratio of the input plus slack.
  const std::size_t capacity = static_cast<std::size_t>(std::floor(ratio_ * static_cast<double>(frames))) + 1024;
  for (;;) {
    scratch_.resize(capacity);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const soxr_error_t error =
        soxr_process(soxr_->handle, input, frames, &consumed, scratch_.data(), capacity, &produced);
    // Samples appended in earlier passes of this call stay in output.
    if (error != nullptr) return false;
    for (std::size_t i = 0; i < produced; ++i) output.push_back(toInt16(scratch_[i]));
    // Feeding loops until every frame is consumed. Draining loops while a pass fills the whole
    // scratch buffer, since more may still be waiting.
    if (input != nullptr) {
      input += consumed;
      frames -= consumed;
      if (frames == 0) return true;
    } else if (produced < capacity) {
      return true;  // drained
    }
  }
}

bool MonoResampler::process(std::span<const float> input, std::vector<std::int16_t>& output) {
  if (input.empty()) return true;
  return run(input.data(), input.size(), output);
}

bool MonoResampler::finish(std::vector<std::int16_t>& output) { return run(nullptr, 0, output); }

}  // namespace tolvane
