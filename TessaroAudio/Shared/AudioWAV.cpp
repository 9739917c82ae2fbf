#include "TessaroAudio/Shared/AudioWAV.h"

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

void appendLE32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendLE16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void appendTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<std::uint8_t> AudioWAV::data(const std::vector<float>& samples, double sampleRate,
                                         bool normalize) {
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::fabs(sample));
  const bool scaled = normalize && peak > 0;

  std::vector<std::uint8_t> pcm;
  pcm.reserve(samples.size() * 2);
  for (float sample : samples) {
    // Division rather than a multiply by the reciprocal keeps the peak at exactly ±1.
    const float x = scaled ? sample / peak : sample;
    // `x < 1` is false for NaN, which therefore lands on the positive limit.
    const float v = x < 1.0f ? std::max(x, -1.0f) * 32767.0f : 32767.0f;
    appendLE16(pcm, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }

  const auto dataSize = static_cast<std::uint32_t>(pcm.size());
  std::vector<std::uint8_t> out;
  out.reserve(44 + pcm.size());
  appendTag(out, "RIFF");
  appendLE32(out, 36 + dataSize);
  appendTag(out, "WAVE");
  appendTag(out, "fmt ");
  appendLE32(out, 16);
  appendLE16(out, 1);  // PCM
  appendLE16(out, 1);  // channels
  appendLE32(out, static_cast<std::uint32_t>(sampleRate));
  appendLE32(out, static_cast<std::uint32_t>(2.0 * sampleRate));
  appendLE16(out, 2);   // block align
  appendLE16(out, 16);  // bits per sample
  appendTag(out, "data");
  appendLE32(out, dataSize);
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

}  // namespace tessaro
