#include "app/Core/WavData.h"

namespace tolvane {

namespace {

// Writes little-endian fields into a buffer of known size.
class HeaderWriter {
public:
  explicit HeaderWriter(std::vector<std::uint8_t>& out) : out_(out) {}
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
  std::vector<std::uint8_t>& out_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> wavData(std::span<const std::int16_t> samples, std::uint32_t sampleRate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
  HeaderWriter header(out);
  header.tag("RIFF");
  header.u32(36 + dataBytes);
  header.tag("WAVE");
  header.tag("fmt ");
  header.u32(16);
  header.u16(1);  // PCM
  header.u16(1);  // mono
  header.u32(sampleRate);
  header.u32(sampleRate * 2);  // bytes per second
  header.u16(2);               // bytes per frame
  header.u16(16);              // bits per sample
  header.tag("data");
  header.u32(dataBytes);
  std::size_t at = 44;
  for (std::int16_t sample : samples) {
    const auto bits = static_cast<std::uint16_t>(sample);
    out[at++] = static_cast<std::uint8_t>(bits);
    out[at++] = static_cast<std::uint8_t>(bits >> 8);
  }
  return out;
}

}  // namespace tolvane
