#include "TessaroAudio/Shared/AudioWAV.h"

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

// Writes little-endian fields into a buffer sized in advance.
class Writer {
public:
  explicit Writer(std::uint8_t* out) : out_(out) {}
  void tag(const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) out_[at_++] = static_cast<std::uint8_t>(text[i]);
  }
  void u32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out_[at_++] = static_cast<std::uint8_t>(value >> shift);
  }
  void u16(std::uint16_t value) {
    out_[at_++] = static_cast<std::uint8_t>(value);
    out_[at_++] = static_cast<std::uint8_t>(value >> 8);
  }

private:
  std::uint8_t* out_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> AudioWAV::data(const std::vector<float>& samples, double sampleRate,
                                         bool normalize) {
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::fabs(sample));
  const bool scaled = normalize && peak > 0;

  const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out(headerSize + dataSize);
  std::uint8_t* pcm = out.data() + headerSize;
  for (float sample : samples) {
    // Division rather than a multiply by the reciprocal keeps the peak at exactly ±1.
    const float x = scaled ? sample / peak : sample;
    // `x < 1` is false for NaN, which therefore lands on the positive limit.
    const float v = x < 1.0f ? std::max(x, -1.0f) * 32767.0f : 32767.0f;
    const auto stored = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    *pcm++ = static_cast<std::uint8_t>(stored);
    *pcm++ = static_cast<std::uint8_t>(stored >> 8);
  }

  // A fractional rate is truncated in both fields on its own.
  writeHeader(out.data(), static_cast<std::uint32_t>(sampleRate), static_cast<std::uint32_t>(2.0 * sampleRate),
              dataSize);
  return out;
}

void AudioWAV::writeHeader(std::uint8_t* destination, std::uint32_t sampleRate, std::uint32_t byteRate,
                           std::uint32_t dataBytes) {
  Writer header(destination);
  header.tag("RIFF");
  header.u32(36 + dataBytes);
  header.tag("WAVE");
  header.tag("fmt ");
  header.u32(16);
  header.u16(1);  // PCM
  header.u16(1);  // channels
  header.u32(sampleRate);
  header.u32(byteRate);
  header.u16(2);   // block align
  header.u16(16);  // bits per sample
  header.tag("data");
  header.u32(dataBytes);
}

}  // namespace tessaro
