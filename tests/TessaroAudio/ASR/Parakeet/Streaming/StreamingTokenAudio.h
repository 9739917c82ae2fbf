#pragma once
// Audio for testing streaming recognizers end to end through their real mel
// front end: the stream is cut into frames of a fixed length (one encoder
// frame of the model under test), and every frame carries a 15-bit code as a
// chord of tones, one tone per set bit, each at an FFT bin far from the
// others. A scripted encoder reads a frame's code back from the log-mel
// features of the frame's middle mel frame, whose window lies wholly inside
// the frame. A frame with code 0 is silence.
//
// The code of a frame holds what the scripted models emit there (see
// ScriptedEouModels.h): two symbols (0 none, 1…62 token ids, 63 the end of an
// utterance), each shifted by the frame's number in the stream so that a
// frame read at the wrong stream position decodes to other tokens, and the
// count of tokens emitted before the frame (mod 8), which the joint compares
// with the decoder's state so that a lost or repeated token silences the rest.

#include "TessaroAudio/Shared/AudioFormat.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"
#include "platform/ml/MultiArray.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <stdexcept>
#include <vector>

namespace tessaro::test {

inline constexpr int kNoSymbol = 0;
inline constexpr int kEouSymbol = 63;
inline constexpr int kSymbolCount = 63;  // symbols 1…63 are shifted among themselves
inline constexpr int kCodeBits = 15;
inline constexpr int kMelHop = 160;
inline constexpr double kToneAmplitude = 0.04;
// Log-mel above this means the bit's tone is present (silence is about −16.6).
inline constexpr double kToneThreshold = -8.0;

struct FrameSymbols {
  int first = kNoSymbol;
  int second = kNoSymbol;
  bool operator==(const FrameSymbols&) const = default;
};

// What a frame's code holds.
struct FrameCode {
  int firstShifted = 0;
  int secondShifted = 0;
  int countBefore = 0;  // mod 8

  int code() const { return firstShifted | (secondShifted << 6) | (countBefore << 12); }
  static FrameCode fromCode(int code) { return {code & 63, (code >> 6) & 63, (code >> 12) & 7}; }
};

inline int shiftSymbol(int symbol, std::int64_t frame) {
  if (symbol == kNoSymbol) return kNoSymbol;
  return static_cast<int>((symbol - 1 + frame) % kSymbolCount) + 1;
}

inline int unshiftSymbol(int shifted, std::int64_t frame) {
  if (shifted == kNoSymbol) return kNoSymbol;
  const auto k = static_cast<int>(((shifted - 1 - frame) % kSymbolCount + kSymbolCount) % kSymbolCount);
  return k + 1;
}

// The FFT bin (of 512 at 16 kHz, 31.25 Hz apart) of each bit's tone.
inline int toneBin(int bit) { return 16 + 15 * bit; }

// The mel band of 128 where each bit's tone is strongest.
inline const std::array<int, kCodeBits>& codeBands() {
  static const std::array<int, kCodeBits> bands = [] {
    const auto bank = AudioMelSpectrogram::createMelFilterbank(512, 128, 16000, 0.0f, 8000.0f);
    std::array<int, kCodeBits> found{};
    for (int bit = 0; bit < kCodeBits; ++bit) {
      int best = 0;
      for (int band = 1; band < 128; ++band)
        if (bank[band][toneBin(bit)] > bank[best][toneBin(bit)]) best = band;
      found[bit] = best;
    }
    return found;
  }();
  return bands;
}

// Codes, one per frame of `frameSamples`, as samples; tones keep their phase
// across frames (they are functions of the absolute sample index).
inline std::vector<float> renderCodes(std::span<const int> codes, std::int64_t frameSamples) {
  std::vector<float> samples(codes.size() * static_cast<std::size_t>(frameSamples), 0.0f);
  for (std::size_t f = 0; f < codes.size(); ++f) {
    if (codes[f] == 0) continue;
    for (std::int64_t i = 0; i < frameSamples; ++i) {
      const auto n = static_cast<std::int64_t>(f) * frameSamples + i;
      double value = 0;
      for (int bit = 0; bit < kCodeBits; ++bit)
        if (codes[f] & (1 << bit))
          value += kToneAmplitude * std::sin(2 * std::numbers::pi * toneBin(bit) * 31.25 * static_cast<double>(n) / 16000.0);
      samples[static_cast<std::size_t>(n)] = static_cast<float>(value);
    }
  }
  return samples;
}

// The codes of a stream whose frame f emits `frames[f]`. The counts assume
// every frame is decoded (no frame after an end-of-utterance symbol within
// the same chunk carries tokens).
inline std::vector<int> streamCodes(const std::vector<FrameSymbols>& frames) {
  std::vector<int> codes;
  int emitted = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto frame = static_cast<std::int64_t>(f);
    FrameCode code{shiftSymbol(frames[f].first, frame), shiftSymbol(frames[f].second, frame), emitted % 8};
    if (frames[f].first == kNoSymbol) code.countBefore = 0;
    codes.push_back(code.code());
    for (int symbol : {frames[f].first, frames[f].second})
      if (symbol != kNoSymbol && symbol != kEouSymbol) ++emitted;
  }
  return codes;
}

inline std::vector<float> streamAudio(const std::vector<FrameSymbols>& frames, std::int64_t frameSamples) {
  const auto codes = streamCodes(frames);
  return renderCodes(codes, frameSamples);
}

// The code in mel frame `melFrame` of band-major features [1, 128, F].
inline int readCode(const platform::ml::MultiArray& mel, std::int64_t melFrame) {
  int code = 0;
  for (int bit = 0; bit < kCodeBits; ++bit)
    if (mel.value({0, codeBands()[bit], melFrame}) > kToneThreshold) code |= 1 << bit;
  return code;
}

// The mel frame whose window lies in the middle of frame `frame` of a chunk.
inline std::int64_t middleMelFrame(std::int64_t frame, std::int64_t frameSamples) {
  return (frame * frameSamples + frameSamples / 2) / kMelHop;
}

// A 16 kHz mono float buffer holding `samples`.
inline AudioPCMBuffer pcmBuffer(std::span<const float> samples) {
  auto buffer = AudioPCMBuffer::make(AudioFormat{}, static_cast<std::uint32_t>(samples.size()));
  if (!buffer) throw std::runtime_error("cannot allocate a PCM buffer");
  std::copy(samples.begin(), samples.end(), buffer->floatChannelData(0));
  buffer->setFrameLength(static_cast<std::uint32_t>(samples.size()));
  return *buffer;
}

}  // namespace tessaro::test
