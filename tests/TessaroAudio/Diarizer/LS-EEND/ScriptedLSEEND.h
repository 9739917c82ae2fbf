/*
 * Builds a scripted LS-EEND model for the tests. smallMetadata fixes the shapes, lseendDescription
 * turns them into the model's inputs, outputs and snake_case config, and registerLSEENDScript
 * registers a script whose every prediction runs answerChunk. answerChunk reads its frame counter
 * from the incoming enc_scale and, when given a stream from expectedMelStream, compares the
 * features against it. It then answers from the truth function (turnTaking by default) and returns
 * the counter advanced by one chunk. The test and the script share one LSEENDScriptData through a
 * shared_ptr, so the test can read featureChecks after predictions have run.
 */
#pragma once
// A small scripted LS-EEND model keyed to a known timeline. It counts the
// output frames it has produced in its state (the "enc_scale" array), so a
// reset or a rollback of the state shows in the counter; it checks every
// "features" input against the chunk the test computed from the whole
// audio (when given); and it answers frame g of the stream with the
// timeline's frame g − convDelay, the delay its convolution introduces.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "platform/ml/ScriptedModels.h"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro::test {

// 8 kHz, 10 ms hop, 100 ms output frames, chunks of 10 frames, delay 3.
inline LSEENDMetadata smallMetadata() {
  LSEENDMetadata m;
  m.chunkSize = 10;
  m.frameDurationSeconds = 0.1f;
  m.maxSpeakers = 4;
  m.sampleRate = 8000;
  m.maxNspks = 4;
  // A hop of 80 samples at 8000 Hz is 10 ms, and 10 mel frames per output frame give the 0.1 s
  // frame duration.
  m.hopLength = 80;
  m.winLength = 200;
  m.nMels = 16;
  m.contextSize = 7;
  m.subsampling = 10;
  m.convDelay = 3;
  m.nUnits = 8;
  m.nHeads = 2;
  m.encNLayers = 2;
  m.decNLayers = 2;
  m.convKernelSize = 3;
  return m;
}

// Keys are written in the config's snake_case spelling, the form decode reads, and
// lseendDescription stores the dumped text under config.
inline std::string snakeCaseJson(const LSEENDMetadata& m) {
  nlohmann::json json;
  json["chunk_size"] = m.chunkSize;
  json["frame_duration_seconds"] = m.frameDurationSeconds;
  json["max_speakers"] = m.maxSpeakers;
  json["sample_rate"] = m.sampleRate;
  json["max_nspks"] = m.maxNspks;
  json["hop_length"] = m.hopLength;
  json["win_length"] = m.winLength;
  json["n_mels"] = m.nMels;
  json["context_size"] = m.contextSize;
  json["subsampling"] = m.subsampling;
  json["conv_delay"] = m.convDelay;
  json["n_units"] = m.nUnits;
  json["n_heads"] = m.nHeads;
  json["enc_n_layers"] = m.encNLayers;
  json["dec_n_layers"] = m.decNLayers;
  json["conv_kernel_size"] = m.convKernelSize;
  return json.dump();
}

inline platform::ml::ModelDescription lseendDescription(const LSEENDMetadata& m,
                                                        std::optional<std::string> config = std::nullopt) {
  using platform::ml::DataType;
  using platform::ml::ModelDescription;
  // With nHeads 0 the head size falls back to 1, so a description can still be built for metadata
  // that validation must refuse; the small metadata gives 8 / 2 = 4.
  const int64_t head = m.nHeads > 0 ? m.nUnits / m.nHeads : 1;
  const std::vector<std::pair<std::string, std::vector<int64_t>>> states = {
      {"enc_kv", {m.encNLayers, 1, m.nHeads, head, head}}, {"enc_scale", {m.encNLayers, 1}},
      {"enc_conv_cache", {m.encNLayers, 1, m.convKernelSize, m.nUnits}}, {"cnn_window", {1, m.nUnits, 2 * m.convDelay}},
      {"dec_kv", {m.decNLayers, m.maxNspks, m.nHeads, head, head}}, {"dec_scale", {m.decNLayers, 1}}};
  ModelDescription description;
  description.inputs.push_back(ModelDescription::arrayFeature("features", DataType::float32, {1, m.melFrames(), m.nMels}));
  description.inputs.push_back(ModelDescription::arrayFeature("valid_mask", DataType::float32, {1, m.chunkSize}));
  description.outputs.push_back(ModelDescription::arrayFeature("probs", DataType::float32, {1, m.chunkSize, m.maxSpeakers}));
  // Each state is both an input under its own name and an output with the _new suffix, e.g. enc_kv
  // and enc_kv_new.
  for (const auto& [name, shape] : states) {
    description.inputs.push_back(ModelDescription::arrayFeature(name, DataType::float32, shape));
    description.outputs.push_back(ModelDescription::arrayFeature(name + "_new", DataType::float32, shape));
  }
  // A given config replaces the generated JSON verbatim, which lets a test plant malformed
  // metadata.
  description.creatorDefinedMetadata["config"] = config ? *config : snakeCaseJson(m);
  return description;
}

// Turns of 8 active frames and 2 silent ones, speaker (f / 10) mod 4.
inline float turnTaking(int64_t frame, int64_t slot) {
  // Frames 0–7 are speaker 0, 8–9 silent and 10–17 speaker 1, and the cycle repeats every 40
  // frames: frame 45 is slot 0 and frame 38 is silent. Negative frames, which the delay shifts
  // before the stream start, are silent.
  if (frame < 0) return 0.0f;
  return (frame / 10) % 4 == slot && frame % 10 < 8 ? 1.0f : 0.0f;
}

struct LSEENDScriptData {
  LSEENDMetadata metadata = smallMetadata();
  std::function<float(int64_t frame, int64_t slot)> truth = turnTaking;
  // The normalised mel stream (left context zeros first), frame-major; empty
  // when the features are not checked.
  std::vector<float> expectedStream;
  std::mutex mutex;
  // Incremented under the mutex once for each chunk whose features matched.
  int64_t featureChecks = 0;
};

inline platform::ml::DictionaryFeatureProvider answerChunk(const platform::ml::ScriptedCall& call,
                                                           LSEENDScriptData& data) {
  namespace ml = platform::ml;
  const LSEENDMetadata& m = data.metadata;
  const ml::MultiArray scale = call.input("enc_scale");
  // enc_scale holds a float, so the count is rounded back to an integer before it is used as a
  // frame index.
  const auto counter = static_cast<int64_t>(std::llround(scale.value(0)));
  if (!data.expectedStream.empty()) {
    const int64_t chunk = counter / m.chunkSize;
    // Chunks advance by subsampling × chunkSize mel frames, 100 frames or 1600 floats here, while
    // each reads 105 frames, so consecutive chunks share 5 frames; chunk 2 starts at float 3200.
    const int64_t first = chunk * m.subsampling * m.chunkSize * m.nMels;
    const auto features = call.input("features").floatValues();
    // Running past the stream, or any single differing value, throws with the chunk and the index
    // in the message.
    if (first + static_cast<int64_t>(features.size()) > static_cast<int64_t>(data.expectedStream.size()))
      throw std::runtime_error("features past the expected stream at chunk " + std::to_string(chunk));
    for (std::size_t i = 0; i < features.size(); ++i)
      if (features[i] != data.expectedStream[static_cast<std::size_t>(first) + i])
        throw std::runtime_error("features differ at chunk " + std::to_string(chunk) + " value " + std::to_string(i));
    std::lock_guard guard(data.mutex);
    ++data.featureChecks;
  }
  std::vector<float> probs(static_cast<std::size_t>(m.chunkSize * m.maxSpeakers));
  for (int64_t j = 0; j < m.chunkSize; ++j)
    for (int64_t s = 0; s < m.maxSpeakers; ++s)
      probs[static_cast<std::size_t>(j * m.maxSpeakers + s)] = data.truth(counter + j - m.convDelay, s);
  ml::MultiArray newScale(scale.shape(), ml::DataType::float32);
  newScale.copyFrom(scale);
  // Only element 0 changes, grown by chunkSize, while the other states are echoed back unchanged,
  // so a reset or rollback of the input state shows only in this counter.
  newScale.setValue(0, static_cast<double>(counter + m.chunkSize));
  ml::DictionaryFeatureProvider outputs{
      {"probs", ml::MultiArray::fromFloats({1, m.chunkSize, m.maxSpeakers}, probs)}, {"enc_scale_new", newScale}};
  for (const char* name : {"enc_kv", "enc_conv_cache", "cnn_window", "dec_kv", "dec_scale"})
    outputs.set(std::string(name) + "_new", call.input(name));
  return outputs;
}

inline std::shared_ptr<platform::ml::ScriptHandle> registerLSEENDScript(const std::string& name,
                                                                        std::shared_ptr<LSEENDScriptData> data,
                                                                        std::optional<int64_t> failOn = std::nullopt) {
  platform::ml::ScriptedModel model;
  model.description = lseendDescription(data->metadata);
  model.recordInputs = false;
  model.failOnPrediction = failOn;
  // The lambda holds the shared_ptr, so the data lives as long as the registered script; failOn,
  // when set, is passed on as failOnPrediction.
  model.predict = [data](const platform::ml::ScriptedCall& call) { return answerChunk(call, *data); };
  return platform::ml::ScriptedModels::registerScript(name, std::move(model));
}

inline std::vector<float> seededNoise(std::size_t samples, unsigned seed = 9) {
  std::mt19937 generator(seed);
  // Zero-mean noise with standard deviation 0.05, repeatable for a given seed.
  std::normal_distribution<float> distribution(0.0f, 0.05f);
  std::vector<float> audio(samples);
  for (auto& sample : audio) sample = distribution(generator);
  return audio;
}

// What the feature provider should hand the model for `audio` followed by
// `trailingSilence` samples: the mel of the padded stream (log10, running
// mean), behind contextSize frames of zeros.
inline std::vector<float> expectedMelStream(const LSEENDMetadata& m, const std::vector<float>& audio,
                                            int64_t trailingSilence) {
  const int64_t nFFT = m.nFFT();
  // nFFT / 2 zeros lead the stream, 128 for the 256-point FFT of the small metadata, before the
  // audio and the trailing silence.
  std::vector<float> stream(static_cast<std::size_t>(nFFT / 2), 0.0f);
  stream.insert(stream.end(), audio.begin(), audio.end());
  stream.insert(stream.end(), static_cast<std::size_t>(trailingSilence), 0.0f);
  AudioMelSpectrogram spectrogram(static_cast<int>(m.sampleRate), static_cast<int>(m.nMels), static_cast<int>(nFFT),
                                  static_cast<int>(m.hopLength), static_cast<int>(m.winLength), 0.0f, 1, 1e-10f,
                                  AudioMelSpectrogram::LogFloorMode::clamped, true);
  auto mel = spectrogram.computeFlatTransposed(stream, 0.0f, AudioMelSpectrogram::PaddingMode::prePadded);
  // The result starts with contextSize × nMels zeros, 7 × 16 = 112 floats, before any real frame.
  std::vector<float> result(static_cast<std::size_t>(m.contextSize * m.nMels), 0.0f);
  std::vector<float> mean(static_cast<std::size_t>(m.nMels), 0.0f);
  for (int64_t f = 0; f < mel.melLength; ++f)
    for (int64_t b = 0; b < m.nMels; ++b) {
      // Multiplying by log10(e) turns a natural log into a log10.
      const float x = mel.mel[static_cast<std::size_t>(f * m.nMels + b)] * 0.43429446f;
      auto& mu = mean[static_cast<std::size_t>(b)];
      // The per-bin mean is updated incrementally: for values 2 then 4 it goes 2 then 3, giving
      // outputs 0 then 1. The first frame of every bin is therefore 0.
      mu += (x - mu) / static_cast<float>(f + 1);
      result.push_back(x - mu);
    }
  return result;
}

}  // namespace tessaro::test
