#pragma once
// Scripted models of the offline diarizer, keyed to a known timeline, so a
// pipeline that mixes up windows, masks or speaker slots ends with wrong
// embeddings.
//
// The test holds a LabelledRecording: speech tones over a seeded noise floor
// (no two windows alike) and the speaker of every sample (-1: nobody). The
// models find where a window they are given starts by matching its first
// samples against the recording (the window grid first, then every offset):
//   Segmentation "audio" [n, 1, window] → "segments" [n, frames, classes]:
//     per frame the powerset class of the speakers labelled inside the
//     frame, each global speaker g sitting in local slot (g + k) % 3 of
//     window k (slots rotate from window to window); score 5 for the class,
//     0 for the others.
//   FBank "audio" [1, 1, window] → "fbank_features" [1, 1, weightFrames]:
//     per weight frame 1 + the speaker at the frame's centre, 0 for nobody.
//   Embedding "fbank_features" + "weights" [1, weightFrames] → "embedding"
//     [1, 256]: the weight-averaged mix of each frame's speaker's own seeded
//     unit vector (nobody adds nothing).
//   PldaRho "embeddings" [n, 256] → "rho" [n, 128] = embeddings × a fixed
//     seeded 256 × 128 matrix (entries of deviation `pldaScale`).
// With `labelShiftSamples` the models answer for a timeline shifted by that
// many samples, which a test that checks against the true timeline must
// notice. The scripts call into the kit: keep it alive while its models run.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerModels.h"
#include "TessaroAudio/Shared/ANEMemoryUtils.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/FakeHub.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tessaro::test {

struct SpeakerTurn {
  int speaker = 0;  // 0, 1 or 2
  double startSeconds = 0;
  double endSeconds = 0;
};

struct LabelledRecording {
  std::vector<float> samples;
  std::vector<int8_t> speakers;  // per sample; -1 for nobody
  int64_t sampleRate = 16000;

  int64_t sampleCount() const { return static_cast<int64_t>(samples.size()); }
};

// `seconds` of noise floor (uniform in ±0.01 from `seed`) with each turn's
// speaker tone (150, 230 or 310 Hz, amplitude 0.3) on top. Later turns
// overwrite earlier ones where they meet.
inline LabelledRecording makeLabelledRecording(double seconds, const std::vector<SpeakerTurn>& turns,
                                               uint32_t seed = 1, int64_t sampleRate = 16000) {
  LabelledRecording recording;
  recording.sampleRate = sampleRate;
  const auto count = static_cast<std::size_t>(std::llround(seconds * static_cast<double>(sampleRate)));
  recording.samples.resize(count);
  recording.speakers.assign(count, -1);
  std::mt19937 generator(seed);
  for (auto& sample : recording.samples) {
    sample = (static_cast<float>(generator()) / 4294967296.0f - 0.5f) * 0.02f;
  }
  static constexpr double tones[3] = {150.0, 230.0, 310.0};
  for (const SpeakerTurn& turn : turns) {
    const auto begin = static_cast<std::size_t>(std::llround(turn.startSeconds * static_cast<double>(sampleRate)));
    const auto end = std::min(count, static_cast<std::size_t>(std::llround(turn.endSeconds * static_cast<double>(sampleRate))));
    for (std::size_t i = begin; i < end; ++i) {
      recording.speakers[i] = static_cast<int8_t>(turn.speaker);
      recording.samples[i] += 0.3f * static_cast<float>(std::sin(2.0 * M_PI * tones[turn.speaker] *
                                                                  static_cast<double>(i) / static_cast<double>(sampleRate)));
    }
  }
  return recording;
}

struct DiarizerKitOptions {
  int64_t windowSamples = 160000;
  int64_t stepSamples = 32000;  // the window grid the models look on first
  int64_t segmentationFrames = 589;
  int64_t segmentationClasses = 7;
  int64_t weightFrames = 589;
  // Element type of the segmentation output, and whether every output is
  // written into an aligned array whose rows are padded to 16 elements.
  platform::ml::DataType segmentationOutputType = platform::ml::DataType::float32;
  bool paddedOutputs = false;
  int64_t labelShiftSamples = 0;
  uint32_t vectorSeed = 7;
  // Whether the scripts keep copies of their inputs (off for long recordings).
  bool recordInputs = true;
  // Standard deviation of the PLDA matrix's entries. Near 1 the projections of
  // two speakers lie as far apart as the PLDA model's across-class spread, so
  // VBx can tell them apart; the small default keeps rho values small.
  float pldaScale = 0.1f;
};

class ScriptedDiarizer {
public:
  static constexpr int64_t embeddingDimension = 256;
  static constexpr int64_t rhoDimension = 128;

  ScriptedDiarizer(std::shared_ptr<const LabelledRecording> recording, DiarizerKitOptions options = {})
      : recording_(std::move(recording)), options_(options), prefix_(uniquePrefix()) {
    std::mt19937 generator(options_.vectorSeed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (auto& vector : speakerVectors_) {
      vector.resize(embeddingDimension);
      float norm = 0;
      for (auto& value : vector) {
        value = normal(generator);
        norm += value * value;
      }
      for (auto& value : vector) value /= std::sqrt(norm);
    }
    plda_.resize(embeddingDimension * rhoDimension);
    for (auto& value : plda_) value = normal(generator) * options_.pldaScale;
    registerScripts();
  }

  ~ScriptedDiarizer() {
    for (const char* name : {"segmentation", "fbank", "embedding", "plda"}) {
      platform::ml::ScriptedModels::unregisterScript(prefix_ + name);
    }
  }
  ScriptedDiarizer(const ScriptedDiarizer&) = delete;
  ScriptedDiarizer& operator=(const ScriptedDiarizer&) = delete;

  const DiarizerKitOptions& options() const { return options_; }
  const LabelledRecording& recording() const { return *recording_; }
  const std::vector<float>& speakerVector(int speaker) const { return speakerVectors_[speaker]; }
  // Global speaker of local slot `slot` in window `window`.
  static int globalSpeaker(int64_t window, int64_t slot) { return static_cast<int>(((slot - window) % 3 + 3) % 3); }
  // The PLDA matrix, row-major 256 × 128.
  const std::vector<float>& pldaMatrix() const { return plda_; }
  std::vector<double> expectedRho(const std::vector<float>& embedding) const {
    std::vector<double> rho(rhoDimension, 0.0);
    for (int64_t c = 0; c < rhoDimension; ++c) {
      float value = 0;
      for (int64_t r = 0; r < embeddingDimension; ++r) value += embedding[r] * plda_[r * rhoDimension + c];
      rho[c] = value;
    }
    return rho;
  }
  // The psi vector written into "plda-parameters.json": 1 + i / 128.
  static std::vector<float> psi() {
    std::vector<float> values(rhoDimension);
    for (int64_t i = 0; i < rhoDimension; ++i) values[i] = 1.0f + static_cast<float>(i) / 128.0f;
    return values;
  }

  std::shared_ptr<platform::ml::ScriptHandle> segmentation, fbank, embedding, plda;

  std::shared_ptr<platform::ml::Model> segmentationModel() const { return make("segmentation"); }
  std::shared_ptr<platform::ml::Model> fbankModel() const { return make("fbank"); }
  std::shared_ptr<platform::ml::Model> embeddingModel() const { return make("embedding"); }
  std::shared_ptr<platform::ml::Model> pldaModel() const { return make("plda"); }
  OfflineDiarizerModels models() const {
    const std::vector<float> values = psi();
    std::vector<double> psiValues(values.begin(), values.end());
    return {segmentationModel(), fbankModel(), embeddingModel(), pldaModel(), psiValues, 0.0};
  }

  // Replaces one of the four scripts (its handle too) by a changed copy, for
  // failures and other departures from the kit's behaviour.
  void modify(std::shared_ptr<platform::ml::ScriptHandle>& handle,
              const std::function<void(platform::ml::ScriptedModel&)>& change) {
    platform::ml::ScriptedModel model = handle->model();
    change(model);
    handle = platform::ml::ScriptedModels::registerScript(handle->name(), std::move(model));
  }

  // The four model folders and "plda-parameters.json" into `folder`.
  void writeModelFolder(const std::filesystem::path& folder) const {
    namespace ml = platform::ml;
    ml::writeScriptedModel(folder / "Segmentation.mlmodelc", segmentation->name(), segmentation->model().description);
    ml::writeScriptedModel(folder / "FBank.mlmodelc", fbank->name(), fbank->model().description);
    ml::writeScriptedModel(folder / "Embedding.mlmodelc", embedding->name(), embedding->model().description);
    ml::writeScriptedModel(folder / "PldaRho.mlmodelc", plda->name(), plda->model().description);
    std::ofstream(folder / "plda-parameters.json", std::ios::binary) << pldaParametersJson(psiBytes());
  }

  // A parameter file holding `bytes` as the psi tensor, its Base64 broken
  // into lines of 76 characters.
  static std::string pldaParametersJson(const std::string& bytes, bool lineBreaks = true) {
    return R"({"version": 1, "tensors": {"psi": {"dtype": "float32", "data_base64": ")" +
           base64(bytes, lineBreaks ? 76 : 0) + R"("}, "other": {"data_base64": 5}}})";
  }
  static std::string psiBytes() {
    const auto values = psi();
    std::string bytes(values.size() * 4, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
      uint32_t bits = 0;
      std::memcpy(&bits, &values[i], 4);
      for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
    return bytes;
  }
  // Base64 written with "\n" inside JSON text after every `lineLength`
  // characters (none for 0).
  static std::string base64(const std::string& bytes, std::size_t lineLength = 0) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
      uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
      if (n > 1) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
      if (n > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
      text += alphabet[(group >> 18) & 0x3F];
      text += alphabet[(group >> 12) & 0x3F];
      text += n > 1 ? alphabet[(group >> 6) & 0x3F] : '=';
      text += n > 2 ? alphabet[group & 0x3F] : '=';
    }
    if (lineLength == 0) return text;
    std::string broken;
    for (std::size_t i = 0; i < text.size(); i += lineLength) {
      if (i > 0) broken += "\\n";
      broken += text.substr(i, lineLength);
    }
    return broken;
  }

  // Every file below `folder` as a file of the hub repository `repo`.
  static void publish(tolvane::test::FakeHub& hub, const std::string& repo, const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      hub.addFile(repo, std::filesystem::relative(entry.path(), folder).generic_string(),
                  std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }

  // Where the window whose first samples are `samples` starts: the nearest
  // start of the window grid, or, when that is no exact match, the nearest
  // of all offsets.
  int64_t locate(const float* samples, int64_t available) const {
    const auto& audio = recording_->samples;
    const int64_t total = recording_->sampleCount();
    const auto distance = [&](int64_t start) {
      const int64_t n = std::min<int64_t>({64, available, total - start});
      double sse = 0;
      for (int64_t i = 0; i < n; ++i) {
        const double d = samples[i] - audio[start + i];
        sse += d * d;
      }
      return sse;
    };
    int64_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int64_t start = 0; start < total; start += options_.stepSamples) {
      const double d = distance(start);
      if (d < bestDistance) {
        bestDistance = d;
        best = start;
      }
    }
    if (bestDistance == 0) return best;
    for (int64_t start = 0; start < total; ++start) {
      const double d = distance(start);
      if (d < bestDistance) {
        bestDistance = d;
        best = start;
      }
    }
    return best;
  }

  // The speaker the models believe speaks at sample `index`.
  int speakerAt(int64_t index) const {
    const int64_t source = index - options_.labelShiftSamples;
    if (source < 0 || source >= recording_->sampleCount()) return -1;
    return recording_->speakers[source];
  }

private:
  static std::string uniquePrefix() {
    static std::atomic<int> counter{0};
    return "diarizer-kit-" + std::to_string(counter++) + "-";
  }

  std::shared_ptr<platform::ml::Model> make(const char* name) const {
    return platform::ml::ScriptedModels::makeModel(prefix_ + name);
  }

  platform::ml::MultiArray output(std::vector<int64_t> shape, platform::ml::DataType type) const {
    if (options_.paddedOutputs) return ANEMemoryUtils::createAlignedArray(shape, type, true);
    return platform::ml::MultiArray(std::move(shape), type);
  }

  static int64_t powersetClass(bool slot0, bool slot1, bool slot2) {
    const int mask = (slot0 ? 1 : 0) | (slot1 ? 2 : 0) | (slot2 ? 4 : 0);
    static constexpr int64_t classes[8] = {0, 1, 2, 4, 3, 5, 6, 7};
    return classes[mask];
  }

  void registerScripts() {
    namespace ml = platform::ml;
    using ml::DataType;
    const DiarizerKitOptions o = options_;
    const int64_t window = o.windowSamples;

    ml::ShapeConstraint batchOfWindows{ml::ShapeConstraint::Kind::range, {}, {{1, 32}, {1, 1}, {window, window}}};
    ml::ScriptedModel seg;
    seg.description.inputs = {ml::ModelDescription::arrayFeature("audio", DataType::float32, {1, 1, window}, batchOfWindows)};
    seg.description.outputs = {ml::ModelDescription::arrayFeature("segments", o.segmentationOutputType,
                                                                  {1, o.segmentationFrames, o.segmentationClasses})};
    seg.predict = [this, o, window](const ml::ScriptedCall& call) {
      const ml::MultiArray audio = call.input("audio");
      const int64_t n = audio.shape()[0];
      const int64_t frames = o.segmentationFrames;
      ml::MultiArray scores = output({n, frames, o.segmentationClasses}, o.segmentationOutputType);
      const float* rows = audio.data<float>();
      for (int64_t w = 0; w < n; ++w) {
        const int64_t start = locate(rows + w * audio.strides()[0], window);
        const int64_t k = start / o.stepSamples;
        for (int64_t f = 0; f < frames; ++f) {
          bool slots[3] = {false, false, false};
          const int64_t begin = start + f * window / frames;
          const int64_t end = start + (f + 1) * window / frames;
          for (int64_t i = begin; i < end; ++i) {
            const int speaker = speakerAt(i);
            if (speaker >= 0) slots[(speaker + k) % 3] = true;
          }
          const int64_t winner = std::min(powersetClass(slots[0], slots[1], slots[2]), o.segmentationClasses - 1);
          for (int64_t c = 0; c < o.segmentationClasses; ++c) scores.setValue({w, f, c}, c == winner ? 5.0 : 0.0);
        }
      }
      return ml::DictionaryFeatureProvider{{"segments", scores}};
    };
    seg.recordInputs = o.recordInputs;
    segmentation = ml::ScriptedModels::registerScript(prefix_ + "segmentation", std::move(seg));

    ml::ScriptedModel fb;
    fb.description.inputs = {ml::ModelDescription::arrayFeature("audio", DataType::float32, {1, 1, window})};
    fb.description.outputs = {ml::ModelDescription::arrayFeature("fbank_features", DataType::float32, {1, 1, o.weightFrames})};
    fb.predict = [this, o, window](const ml::ScriptedCall& call) {
      const ml::MultiArray audio = call.input("audio");
      const int64_t start = locate(audio.data<float>(), window);
      ml::MultiArray labels = output({1, 1, o.weightFrames}, DataType::float32);
      for (int64_t k = 0; k < o.weightFrames; ++k) {
        const int64_t centre = start + (2 * k + 1) * window / (2 * o.weightFrames);
        labels.setValue({0, 0, k}, speakerAt(centre) + 1);
      }
      return ml::DictionaryFeatureProvider{{"fbank_features", labels}};
    };
    fb.recordInputs = o.recordInputs;
    fbank = ml::ScriptedModels::registerScript(prefix_ + "fbank", std::move(fb));

    ml::ScriptedModel emb;
    emb.description.inputs = {
        ml::ModelDescription::arrayFeature("fbank_features", DataType::float32, {1, 1, o.weightFrames}),
        ml::ModelDescription::arrayFeature("weights", DataType::float32, {1, o.weightFrames})};
    emb.description.outputs = {ml::ModelDescription::arrayFeature("embedding", DataType::float32, {1, embeddingDimension})};
    emb.predict = [this, o](const ml::ScriptedCall& call) {
      const ml::MultiArray labels = call.input("fbank_features");
      const ml::MultiArray weights = call.input("weights");
      std::vector<double> mix(embeddingDimension, 0.0);
      double total = 0;
      for (int64_t k = 0; k < o.weightFrames; ++k) {
        const double w = weights.value({0, k});
        const auto label = static_cast<int>(std::lround(labels.value({0, 0, k})));
        total += w;
        if (label <= 0 || w == 0) continue;
        for (int64_t d = 0; d < embeddingDimension; ++d) mix[d] += w * speakerVectors_[label - 1][d];
      }
      ml::MultiArray result = output({1, embeddingDimension}, DataType::float32);
      for (int64_t d = 0; d < embeddingDimension; ++d) result.setValue({0, d}, total > 0 ? mix[d] / total : 0.0);
      return ml::DictionaryFeatureProvider{{"embedding", result}};
    };
    emb.recordInputs = o.recordInputs;
    embedding = ml::ScriptedModels::registerScript(prefix_ + "embedding", std::move(emb));

    ml::ShapeConstraint batchOfEmbeddings{ml::ShapeConstraint::Kind::range, {}, {{1, 32}, {embeddingDimension, embeddingDimension}}};
    ml::ScriptedModel pl;
    pl.description.inputs = {
        ml::ModelDescription::arrayFeature("embeddings", DataType::float32, {1, embeddingDimension}, batchOfEmbeddings)};
    pl.description.outputs = {ml::ModelDescription::arrayFeature("rho", DataType::float32, {1, rhoDimension})};
    pl.predict = [this](const ml::ScriptedCall& call) {
      const ml::MultiArray input = call.input("embeddings");
      const int64_t n = input.shape()[0];
      ml::MultiArray rho = output({n, rhoDimension}, DataType::float32);
      for (int64_t i = 0; i < n; ++i) {
        std::vector<float> row(embeddingDimension);
        for (int64_t d = 0; d < embeddingDimension; ++d) row[d] = static_cast<float>(input.value({i, d}));
        const auto values = expectedRho(row);
        for (int64_t c = 0; c < rhoDimension; ++c) rho.setValue({i, c}, values[c]);
      }
      return ml::DictionaryFeatureProvider{{"rho", rho}};
    };
    pl.recordInputs = o.recordInputs;
    plda = ml::ScriptedModels::registerScript(prefix_ + "plda", std::move(pl));
  }

  std::shared_ptr<const LabelledRecording> recording_;
  DiarizerKitOptions options_;
  std::string prefix_;
  std::vector<float> speakerVectors_[3];
  std::vector<float> plda_;
};

}  // namespace tessaro::test
