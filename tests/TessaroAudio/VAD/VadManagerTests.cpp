/*
 * Tests VadManager against scripted models whose outputs echo their inputs, so each test can trace
 * what the manager sent. The manager cuts audio into 4096-sample windows, puts 64 context samples
 * before each one, and carries the hidden and cell states from window to window. Other tests cover
 * the threshold, how outputs are found by name, error and log texts, speech segmentation,
 * concurrent callers, loading from a model folder, and file and buffer input at 16 kHz. Each test
 * registers its own script name, so recorded calls and loads never mix between tests.
 */
#include "TessaroAudio/VAD/VadManager.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <thread>

#include "TessaroAudio/ModelNames/VadModelNames.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "platform/log/SystemLog.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace platform::ml;

namespace {

using tolvane::test::errorText;

// An empty name leaves that output out of both the description and the prediction, which is how
// the missing-output cases are built.
struct OutputNames {
  std::string probability = "vad_output";
  std::string hidden = "new_hidden_state";
  std::string cell = "new_cell_state";
};

// A stand-in for the Silero model whose outputs show what it was given: the
// probability is the chunk's first sample, the hidden state counts the
// chunks (input + 1) and the cell state is the first 128 values of the
// audio input (the 64 context samples, then the chunk's first 64).
ModelDescription description(const OutputNames& names) {
  ModelDescription description;
  // The audio input holds 4160 values: 64 context samples followed by the 4096-sample window.
  description.inputs = {ModelDescription::arrayFeature("audio_input", DataType::float32, {1, 4160}),
                        ModelDescription::arrayFeature("hidden_state", DataType::float32, {1, 128}),
                        ModelDescription::arrayFeature("cell_state", DataType::float32, {1, 128})};
  for (const auto& name : {names.probability, names.hidden, names.cell})
    if (!name.empty()) description.outputs.push_back(ModelDescription::arrayFeature(name, DataType::float32, {}));
  return description;
}

std::shared_ptr<ScriptHandle> registerVad(const std::string& script, const OutputNames& names = {}) {
  ScriptedModel model;
  model.description = description(names);
  // The names are captured by value because the lambda is stored in the registered model and
  // outlives this call.
  model.predict = [names](const ScriptedCall& call) {
    const MultiArray audio = call.input("audio_input");
    const MultiArray hidden = call.input("hidden_state");
    MultiArray probability({1, 1}, DataType::float32), newHidden({1, 128}, DataType::float32),
        newCell({1, 128}, DataType::float32);
    // Index 64 is the first window sample after the context, so the probability reported for each
    // window is that window's first sample.
    probability.setValue(0, audio.value(64));
    for (int64_t i = 0; i < 128; ++i) {
      // Each call adds one to every hidden value. Starting from zeros, the k-th window (counting
      // from 0) therefore reports k + 1, which the carry test checks.
      newHidden.setValue(i, hidden.value(i) + 1);
      newCell.setValue(i, audio.value(i));
    }
    DictionaryFeatureProvider outputs;
    if (!names.probability.empty()) outputs.set(names.probability, probability);
    if (!names.hidden.empty()) outputs.set(names.hidden, newHidden);
    if (!names.cell.empty()) outputs.set(names.cell, newCell);
    return outputs;
  };
  // managerWith ignores the returned handle. Tests reach the recorded calls later through
  // ScriptedModels::find with the same script name.
  return ScriptedModels::registerScript(script, std::move(model));
}

VadManager managerWith(const std::string& script, const OutputNames& names = {}) {
  registerVad(script, names);
  return VadManager(VadConfig{}, ScriptedModels::makeModel(script));
}

// Every sample is distinct and increasing, so its position can be read back from model inputs.
// With the 1e-5 scale, 10000 samples stay below 0.1, well under the threshold.
std::vector<float> ramp(std::size_t count, float scale = 1e-5f) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = float(i) * scale;
  return samples;
}

std::vector<float> inputValues(const ScriptedCallRecord& call, const std::string& name) {
  return call.inputs.multiArray(name)->floatValues();
}

}  // namespace

TEST(VadManager, CarriesStateAndContextFromChunkToChunk) {
  auto manager = managerWith("vad-carry");
  const auto samples = ramp(10000);
  // 10000 samples split into windows of 4096, 4096 and 1808 (10000 − 8192), which gives three
  // results.
  const auto results = manager.processAudioSamples(samples);
  ASSERT_EQ(results.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(results[k].outputState.hiddenState, std::vector<float>(128, float(k + 1)));
    EXPECT_FLOAT_EQ(results[k].probability, samples[k * 4096]);
  }
  // The second chunk sees the last 64 samples of the first as its context.
  EXPECT_EQ(results[1].outputState.cellState[0], samples[4096 - 64]);
  // Index 64 of the cell state is the second window's own first sample, samples[4096].
  EXPECT_EQ(results[1].outputState.cellState[64], samples[4096]);
  // The last chunk (1808 samples) is extended with its last sample.
  EXPECT_EQ(results[2].outputState.context, std::vector<float>(64, samples.back()));
  // The first window's context output is its own last 64 samples.
  EXPECT_EQ(results[0].outputState.context, std::vector<float>(samples.begin() + 4096 - 64, samples.begin() + 4096));

  const auto calls = ScriptedModels::find("vad-carry")->calls();
  ASSERT_EQ(calls.size(), 3u);
  const auto lastInput = inputValues(calls[2], "audio_input");
  // Index 64 + 1807 is the last real sample of the short window. From 64 + 1808 up to 4159 the
  // window is filled with copies of that sample.
  EXPECT_EQ(lastInput[64 + 1807], samples.back());
  EXPECT_EQ(lastInput[64 + 1808], samples.back());
  EXPECT_EQ(lastInput[4159], samples.back());
}

TEST(VadManager, EmptyAudioNeverReachesTheModel) {
  auto manager = managerWith("vad-empty");
  // Empty input gives no results and the model is never called, so its prediction count stays
  // zero.
  EXPECT_TRUE(manager.processAudioSamples({}).empty());
  EXPECT_EQ(ScriptedModels::find("vad-empty")->predictionCount(), 0);
}

TEST(VadManager, ChunksAreCutOrPaddedToOneWindow) {
  auto manager = managerWith("vad-chunk");
  const auto samples = ramp(5000);
  manager.processChunk(samples);
  // With no state passed, an empty chunk reaches the model as 4160 zeros: both the context and the
  // window are zero-filled.
  manager.processChunk({});
  const auto calls = ScriptedModels::find("vad-chunk")->calls();
  const auto cut = inputValues(calls[0], "audio_input");
  // The 5000-sample chunk is cut to its first 4096 samples, placed after the context.
  EXPECT_EQ(std::vector<float>(cut.begin() + 64, cut.end()), std::vector<float>(samples.begin(), samples.begin() + 4096));
  EXPECT_EQ(inputValues(calls[1], "audio_input"), std::vector<float>(4160, 0.0f));
}

TEST(VadManager, ProbabilityAtTheThresholdIsVoice) {
  auto manager = managerWith("vad-threshold");
  // Because the probability is the first sample, 0.85 tests the boundary exactly. A value equal to
  // the threshold counts as voice, and 0.84 does not.
  EXPECT_TRUE(manager.processChunk(std::vector<float>(4096, 0.85f)).isVoiceActive);
  EXPECT_FALSE(manager.processChunk(std::vector<float>(4096, 0.84f)).isVoiceActive);
  EXPECT_FLOAT_EQ(VadConfig{}.defaultThreshold, 0.85f);
  EXPECT_EQ(VadConfig{}.computeUnits, ComputeUnits::cpuAndNeuralEngine);
}

TEST(VadManager, ShortStatesAreZeroExtendedAndLongOnesCut) {
  auto manager = managerWith("vad-state");
  VadState state;
  state.hiddenState = std::vector<float>(10, 2.0f);
  state.cellState = std::vector<float>(200, 3.0f);
  state.context = {0.5f, 0.25f, 0.125f};
  // The hidden state of 10 values is padded with 118 zeros. The cell state of 200 values is cut to
  // 128. The 3-value context fills the start of the audio input, and the rest of the context is
  // zeros.
  manager.processChunk(std::vector<float>(4096, 0.0f), state);
  const auto call = ScriptedModels::find("vad-state")->calls().back();
  const auto hidden = inputValues(call, "hidden_state");
  EXPECT_EQ(std::vector<float>(hidden.begin(), hidden.begin() + 10), std::vector<float>(10, 2.0f));
  EXPECT_EQ(std::vector<float>(hidden.begin() + 10, hidden.end()), std::vector<float>(118, 0.0f));
  EXPECT_EQ(inputValues(call, "cell_state"), std::vector<float>(128, 3.0f));
  const auto audio = inputValues(call, "audio_input");
  EXPECT_EQ((std::vector<float>(audio.begin(), audio.begin() + 4)), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.0f}));
}

TEST(VadManager, FindsOutputsWhoseNamesContainTheWantedOnes) {
  // Outputs match when their names contain the wanted name, ignoring case. "Silero/VAD_Output:0"
  // matches vad_output, and "New_Cell_State_1" matches new_cell_state.
  auto manager = managerWith("vad-renamed", {"Silero/VAD_Output:0", "out_new_hidden_state", "New_Cell_State_1"});
  const auto result = manager.processChunk(std::vector<float>(4096, 0.5f));
  EXPECT_FLOAT_EQ(result.probability, 0.5f);
  EXPECT_EQ(result.outputState.hiddenState, std::vector<float>(128, 1.0f));
}

TEST(VadManager, MissingOutputsAndFailuresGiveTheirTexts) {
  // A capturing sink replaces the system log so the logged messages can be checked. It is reset to
  // null at the end of the test.
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  struct Case {
    OutputNames names;
    const char* text;
    const char* logged;
  } cases[] = {
      {{"", "new_hidden_state", "new_cell_state"}, "Model processing failed: Model processing failed: No VAD output",
       "No vad output found"},
      {{"vad_output", "", "new_cell_state"},
       "Model processing failed: Model processing failed: No new hidden state output", "No new hidden state output found"},
      {{"vad_output", "new_hidden_state", ""},
       "Model processing failed: Model processing failed: No new cell state output", "No new cell state output found"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own script name so its model description and calls stay separate.
    auto manager = managerWith("vad-missing-" + std::to_string(n++), c.names);
    EXPECT_EQ(errorText([&] { manager.processChunk(std::vector<float>(4096, 0.1f)); }), c.text);
    EXPECT_TRUE(sink->contains(c.logged));
  }

  ScriptedModel failing;
  failing.description = description({});
  failing.predict = [](const ScriptedCall&) { return DictionaryFeatureProvider{}; };
  // The model is set to fail on prediction. The error from the 9000-sample input must start with
  // the manager's prefix and also contain the model's own message.
  failing.failOnPrediction = 1;
  failing.predictionFailure = "the model ran out of patience";
  ScriptedModels::registerScript("vad-failing", std::move(failing));
  VadManager manager(VadConfig{}, ScriptedModels::makeModel("vad-failing"));
  const auto text = errorText([&] { manager.processAudioSamples(std::vector<float>(9000, 0.1f)); });
  // Calling rfind with position 0 checks that the text starts with the prefix.
  EXPECT_EQ(text.rfind("Model processing failed: ", 0), 0u) << text;
  EXPECT_NE(text.find("the model ran out of patience"), std::string::npos) << text;
  EXPECT_TRUE(sink->contains("Model processing failed: "));
  platform::setSystemLog(nullptr);

  // With a null model the manager reports itself unavailable. Even an empty chunk then throws the
  // not-initialized error.
  VadManager withoutModel(VadConfig{}, std::shared_ptr<const Model>());
  EXPECT_FALSE(withoutModel.isAvailable());
  EXPECT_EQ(errorText([&] { withoutModel.processChunk({}); }), "VAD system not initialized");
}

TEST(VadManager, SegmentsSpeechOfAudio) {
  auto manager = managerWith("vad-segments");
  // Chunks 2…9 start with 0.9 (speech), the others with 0: 5 s of audio.
  std::vector<float> samples(80000, 0.0f);
  for (std::size_t k = 2; k < 10; ++k) samples[k * 4096] = 0.9f;
  VadSegmentationConfig config;
  // With no padding, the segment boundaries fall exactly on window edges: from 2 × 4096 to 10 ×
  // 4096.
  config.speechPadding = 0;
  const auto segments = manager.segmentSpeech(samples, config);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].startSample(16000), 2 * 4096);
  EXPECT_EQ(segments[0].endSample(16000), 10 * 4096);
  const auto pieces = manager.segmentSpeechAudio(samples, config);
  ASSERT_EQ(pieces.size(), 1u);
  // The extracted audio spans the eight speech windows, 8 × 4096 samples.
  EXPECT_EQ(pieces[0].size(), 8u * 4096u);
}

TEST(VadManager, ConcurrentCallersGetTheirOwnResults) {
  auto manager = managerWith("vad-concurrent");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    // Each thread sends 40 chunks with values unique across all threads. Any probability that
    // differs from the sent value means outputs were crossed between callers.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const float value = float(t * 100 + i) / 1000.0f;
        if (manager.processChunk(std::vector<float>(4096, value)).probability != value) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(VadManager, LoadsTheModelFromItsFolder) {
  tolvane::test::TemporaryFolder base;
  registerVad("vad-folder");
  // The scripted model is written under Models/silero-vad with the VAD file name, which is where
  // the folder constructor looks for it.
  writeScriptedModel(base / "Models/silero-vad" / std::string(ModelNames::VAD::sileroVadFile), "vad-folder",
                     description({}));
  // Offline mode keeps ModelHub from downloading during construction. It is switched off again
  // right after, and the same is done for the empty folder, whose construction must throw.
  ModelHub::setOfflineMode(true);
  VadManager manager(VadConfig{}, base.path());
  ModelHub::setOfflineMode(false);
  EXPECT_TRUE(manager.isAvailable());
  EXPECT_FLOAT_EQ(manager.processChunk(std::vector<float>(4096, 0.25f)).probability, 0.25f);
  const auto loads = ScriptedModels::find("vad-folder")->loads();
  ASSERT_FALSE(loads.empty());
  // The model must be loaded with the default compute units, cpuAndNeuralEngine.
  EXPECT_EQ(loads.back().computeUnits, ComputeUnits::cpuAndNeuralEngine);

  tolvane::test::TemporaryFolder empty;
  ModelHub::setOfflineMode(true);
  EXPECT_ANY_THROW(VadManager(VadConfig{}, empty.path()));
  ModelHub::setOfflineMode(false);
}

TEST(VadManager, ProcessesFilesAndBuffersAt16kHz) {
  tolvane::test::TemporaryFolder folder;
  auto manager = managerWith("vad-file");
  // 2 s at 8 kHz: 0.5 for the first second, then silence. At 16 kHz each
  // 4096-sample chunk starts 8192 samples apart, well inside one or the other.
  std::vector<float> audio(16384, 0.0f);
  std::fill_n(audio.begin(), 8192, 0.5f);
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open((folder / "low.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, audio.data(), sf_count_t(audio.size()));
  sf_close(file);
  const auto results = manager.process(folder / "low.wav");
  ASSERT_EQ(results.size(), 8u);
  // The tolerance allows for small changes to sample values from resampling.
  EXPECT_NEAR(results[2].probability, 0.5f, 0.01f);
  EXPECT_NEAR(results[6].probability, 0.0f, 0.01f);

  // 5000 frames at 16 kHz need no resampling and split into windows of 4096 and 904 samples. The
  // second window starts with 0.3.
  auto buffer = AudioPCMBuffer::make(*AudioFormat::make(AudioCommonFormat::pcmFloat32, 16000, 1, false), 5000);
  std::fill_n(buffer->floatChannelData(0), 5000, 0.3f);
  buffer->setFrameLength(5000);
  const auto fromBuffer = manager.process(*buffer);
  ASSERT_EQ(fromBuffer.size(), 2u);
  EXPECT_FLOAT_EQ(fromBuffer[1].probability, 0.3f);
}
