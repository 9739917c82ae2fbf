#pragma once
// A scripted offline Sortformer model keyed to a known timeline: it finds
// its window in the test's own mel of the recording (exact match at the
// window starts, zeros after the valid frames), checks "mel_length", and
// answers the timeline's frames of that window with its slots rotated by the
// window number, as a real model numbering its speakers afresh would.

#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "platform/ml/ScriptedModels.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro::test {

struct SortformerScriptData {
  std::vector<float> mel;    // frame-major, 128 per frame
  int64_t melFrames = 0;
  std::vector<float> truth;  // frame-major, 4 per output frame
  int64_t hopMel = 2272;
  bool rotate = true;
  std::mutex mutex;
  std::vector<int64_t> windows;  // the window number of every call
};

inline constexpr int64_t sortformerWindowMel = 3072;
inline constexpr int64_t sortformerWindowOut = 384;
inline constexpr int64_t sortformerSlots = 4;
inline constexpr int64_t sortformerBands = 128;

// Samples whose centred mel has exactly `frames` frames: a seeded noise floor.
inline std::vector<float> noiseForMelFrames(int64_t frames, unsigned seed = 3) {
  std::mt19937 generator(seed);
  std::normal_distribution<float> distribution(0.0f, 0.02f);
  std::vector<float> audio(static_cast<std::size_t>((frames - 1) * 160 - 112));
  for (auto& sample : audio) sample = distribution(generator);
  return audio;
}

inline platform::ml::ModelDescription sortformerDescription() {
  using platform::ml::DataType;
  using platform::ml::ModelDescription;
  ModelDescription description;
  description.inputs = {
      ModelDescription::arrayFeature("mel", DataType::float32, {1, sortformerBands, sortformerWindowMel}),
      ModelDescription::arrayFeature("mel_length", DataType::int32, {1})};
  description.outputs = {ModelDescription::arrayFeature("speaker_preds", DataType::float32, {})};
  return description;
}

inline platform::ml::DictionaryFeatureProvider answerWindow(const platform::ml::ScriptedCall& call,
                                                            SortformerScriptData& data) {
  const auto values = call.input("mel").floatValues();
  const auto melAt = [&](int64_t band, int64_t frame) {
    return values[static_cast<std::size_t>(band * sortformerWindowMel + frame)];
  };
  int64_t k = 0;
  for (;; ++k) {
    const int64_t start = k * data.hopMel;
    if (start >= data.melFrames) throw std::runtime_error("the window matches no window start");
    bool match = true;
    for (int64_t b = 0; b < sortformerBands && match; ++b)
      match = melAt(b, 0) == data.mel[static_cast<std::size_t>(start * sortformerBands + b)];
    if (match) break;
  }
  const int64_t start = k * data.hopMel;
  const int64_t valid = std::min(data.melFrames - start, sortformerWindowMel);
  if (call.input("mel_length").value(0) != static_cast<double>(valid))
    throw std::runtime_error("mel_length " + std::to_string(call.input("mel_length").value(0)) + ", expected " +
                             std::to_string(valid));
  for (int64_t b = 0; b < sortformerBands; ++b)
    for (int64_t f = 0; f < sortformerWindowMel; ++f) {
      const float expected = f < valid ? data.mel[static_cast<std::size_t>((start + f) * sortformerBands + b)] : 0.0f;
      if (melAt(b, f) != expected) throw std::runtime_error("mel differs at frame " + std::to_string(start + f));
    }

  const int64_t totalOut = static_cast<int64_t>(data.truth.size()) / sortformerSlots;
  const int64_t offset = start / 8;
  const int64_t outFrames = std::min((valid + 7) / 8, sortformerWindowOut);
  const int64_t shift = data.rotate ? k : 0;
  std::vector<float> preds(static_cast<std::size_t>(sortformerWindowOut * sortformerSlots), 0.0f);
  for (int64_t i = 0; i < outFrames && offset + i < totalOut; ++i)
    for (int64_t s = 0; s < sortformerSlots; ++s)
      preds[static_cast<std::size_t>(i * sortformerSlots + s)] =
          data.truth[static_cast<std::size_t>((offset + i) * sortformerSlots + (s + shift) % sortformerSlots)];
  {
    std::lock_guard guard(data.mutex);
    data.windows.push_back(k);
  }
  return {{"speaker_preds", platform::ml::MultiArray::fromFloats({1, sortformerWindowOut, sortformerSlots}, preds)}};
}

// Registers the script under `name`; the data must outlive the model.
inline std::shared_ptr<platform::ml::ScriptHandle> registerSortformerScript(const std::string& name,
                                                                            std::shared_ptr<SortformerScriptData> data) {
  platform::ml::ScriptedModel model;
  model.description = sortformerDescription();
  model.recordInputs = false;
  model.predict = [data](const platform::ml::ScriptedCall& call) { return answerWindow(call, *data); };
  return platform::ml::ScriptedModels::registerScript(name, std::move(model));
}

}  // namespace tessaro::test
