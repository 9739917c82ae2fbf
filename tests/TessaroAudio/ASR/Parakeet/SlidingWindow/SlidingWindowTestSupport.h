#pragma once
// Test support of the sliding-window recognizer: the scripted Parakeet set
// (every 80 ms frame of a token recording decodes to its token), a vocabulary
// of one-letter words, 16 kHz buffers, and "marker" audio whose samples carry
// their own stream position while staying silent for the recognizer, so the
// windows the recognizer saw can be read back from the preprocessor's inputs.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrManager.h"
#include "TessaroAudio/Shared/AudioFormat.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaro::test {

// Ids 1…26 are the words "a"…"z". A word's confidence is tokenProbability(id):
// ids ≡ 3 (mod 4) give 0.9 ("c", "g", "k", …), ids ≡ 0 give 0.6 ("d", "h", …).
inline TokenVocabulary letterVocabulary() {
  TokenVocabulary vocabulary;
  for (int id = 1; id <= 26; ++id) vocabulary[id] = "\u2581" + std::string(1, static_cast<char>('a' + id - 1));
  return vocabulary;
}

inline int64_t letter(char c) { return c - 'a' + 1; }

// `seconds` of audio (whole frames) with the given letters at the given frames.
inline std::vector<float> lettersAt(double seconds, const std::vector<std::pair<int64_t, char>>& placed) {
  std::vector<int64_t> frames(static_cast<std::size_t>(std::llround(seconds * 12.5)), 0);
  for (const auto& [frame, c] : placed) frames.at(static_cast<std::size_t>(frame)) = letter(c);
  return tokenRecording(frames);
}

// Sample i holds (i + 1) × 1e-11: far too quiet to decode, but unique.
inline constexpr double kMarkerScale = 1e-11;
inline std::vector<float> markerAudio(int64_t count) {
  std::vector<float> samples(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = static_cast<float>((i + 1) * kMarkerScale);
  return samples;
}

struct SeenWindow {
  int64_t start = 0;        // stream position of the window's first sample
  int64_t end = 0;          // just past its last real sample
  int64_t audioLength = 0;  // the length the preprocessor was told
  int64_t signalLength = 0; // the samples it received
  bool operator==(const SeenWindow&) const = default;
};

// The windows of marker audio that the preprocessor received, in order.
inline std::vector<SeenWindow> seenWindows(const platform::ml::ScriptHandle& preprocessor) {
  std::vector<SeenWindow> windows;
  for (const auto& call : preprocessor.calls()) {
    const auto signal = *call.inputs.multiArray("audio_signal");
    const float* data = signal.data<float>();
    const int64_t n = signal.shape().back();
    int64_t last = -1;
    for (int64_t i = 0; i < n; ++i)
      if (data[i] != 0.0f) last = i;
    auto position = [&](int64_t i) { return std::llround(static_cast<double>(data[i]) / kMarkerScale) - 1; };
    windows.push_back({last < 0 ? -1 : position(0), last < 0 ? -1 : position(last) + 1,
                       static_cast<int64_t>(call.inputs.multiArray("audio_length")->value(0)), n});
  }
  return windows;
}

inline AudioPCMBuffer pcmBuffer(std::span<const float> samples, double sampleRate = 16000) {
  auto format = AudioFormat::make(AudioCommonFormat::pcmFloat32, sampleRate, 1, false);
  auto buffer = AudioPCMBuffer::make(*format, static_cast<std::uint32_t>(std::max<std::size_t>(samples.size(), 1)));
  std::copy(samples.begin(), samples.end(), buffer->floatChannelData(0));
  buffer->setFrameLength(static_cast<std::uint32_t>(samples.size()));
  return *buffer;
}

// The scripted preprocessor averages whole 1280-sample frames, so a window
// starting inside a frame would blur two tokens into a third. With a chunk of
// 136 frames and 25 frames of context every window starts on a frame:
// regular windows end at 161, 297, 433, … frames.
inline SlidingWindowAsrConfig frameAlignedConfig() {
  SlidingWindowAsrConfig config;
  config.chunkSeconds = 10.88;
  return config;
}

// The scripted set; `adjustEncoder` may change the encoder's script (failures, waits).
struct ScriptedSlidingWindowModels {
  ScriptedParakeet scripts;
  AsrModels models;
};

inline ScriptedSlidingWindowModels scriptedSlidingWindowModels(
    const std::string& name, const std::function<void(platform::ml::ScriptedModel&)>& adjustEncoder = {}) {
  static std::atomic<int> counter{0};
  ScriptedParakeet scripts = registerScriptedParakeet("sliding-window-" + name + "-" + std::to_string(counter++));
  if (adjustEncoder) {
    platform::ml::ScriptedModel encoder = scripts.encoder->model();
    adjustEncoder(encoder);
    scripts.encoder = platform::ml::ScriptedModels::registerScript(scripts.encoder->name(), std::move(encoder));
  }
  AsrModels models = makeScriptedAsrModels(scripts, AsrModelVersion::v3, letterVocabulary());
  return {scripts, models};
}

// The updates queued now (call after finish(), when every window is done).
inline std::vector<SlidingWindowTranscriptionUpdate> queued(SlidingWindowAsrManager::UpdateStream& updates) {
  std::vector<SlidingWindowTranscriptionUpdate> all;
  while (auto update = updates.tryNext()) all.push_back(*update);
  return all;
}

}  // namespace tessaro::test
