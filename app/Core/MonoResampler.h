#pragma once
// Streaming conversion of mono float audio at any rate to 16 kHz mono 16-bit
// samples. Buffers are converted as they arrive; finish() drains what the
// filter still holds, so a capture keeps its full length.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tolvane {

class MonoResampler {
public:
  static constexpr double kTargetRate = 16000;

  // Throws std::runtime_error when no converter can be built for `inputRate`.
  explicit MonoResampler(double inputRate);
  ~MonoResampler();
  MonoResampler(const MonoResampler&) = delete;
  MonoResampler& operator=(const MonoResampler&) = delete;

  // Appends the converted samples of `input` to `output`. Returns false when
  // the converter reports an error (the buffer is then dropped).
  bool process(std::span<const float> input, std::vector<std::int16_t>& output);
  // Appends what the filter still holds.
  bool finish(std::vector<std::int16_t>& output);

private:
  bool run(const float* input, std::size_t frames, std::vector<std::int16_t>& output);

  struct Soxr;
  std::unique_ptr<Soxr> soxr_;
  double ratio_;
  std::vector<float> scratch_;
};

// A float sample in −1…1 as a 16-bit integer: × 32768, rounded half away from
// zero, clamped to the 16-bit range.
std::int16_t toInt16(float sample);

}  // namespace tolvane
