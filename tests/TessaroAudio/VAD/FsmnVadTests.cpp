/*
 * Tests FSMN voice activity detection at three levels: the pure frame decision, the manager
 * running a preprocessor and a scorer, and model download and load. Scripted models pass one value
 * per 160-sample frame straight through as that frame's silence probability, so test audio
 * controls what the decision sees. Segments are in milliseconds at 10 ms per frame, as the
 * 100-frame case mapping to 0–1000 shows. RecordingFetcher records each fetch and can write the
 * model bundles, letting the tests observe when a download happens.
 */
#include "TessaroAudio/VAD/FsmnVadManager.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <optional>

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "platform/log/SystemLog.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace platform::ml;
namespace fs = std::filesystem;

namespace {

using tolvane::test::errorText;

constexpr float speech = 0.0f;  // a silence probability counted as speech
// Well above 0.2, the highest probability that still counts as speech, so these frames read as
// silence.
constexpr float quiet = 0.9f;

// Frame probabilities: `quiet` everywhere but speech over [from, to).
std::vector<float> frames(std::size_t count, std::vector<std::pair<std::size_t, std::size_t>> speechRanges) {
  // Ranges are half-open; a frame listed in several ranges is simply set to speech again.
  std::vector<float> silence(count, quiet);
  for (auto [from, to] : speechRanges)
    for (std::size_t i = from; i < to; ++i) silence[i] = speech;
  return silence;
}

// Stand-ins for the two models that carry a value per frame straight
// through: the preprocessor puts the first sample of each 160-sample frame
// (undoing the ×32768 input scale) into feature 0, and the scorer returns
// feature 0 as the frame's silence probability. So the audio spells out the
// probabilities the decision sees.
ModelDescription preprocessorDescription(const std::string& output = "features") {
  ModelDescription description;
  // Declares the waveform as a shape range instead of a fixed size, so chunks of differing sample
  // counts match one description.
  ShapeConstraint any{ShapeConstraint::Kind::range, {}, {{1, 1}, {1, -1}}};
  description.inputs = {ModelDescription::arrayFeature("waveform", DataType::float32, {1, 160}, any)};
  description.outputs = {ModelDescription::arrayFeature(output, DataType::float32, {})};
  return description;
}

ModelDescription scorerDescription(const std::string& output = "scores") {
  ModelDescription description;
  // The scorer accepts only these four frame lengths, so each chunk must be padded up to one of
  // them.
  ShapeConstraint buckets{ShapeConstraint::Kind::enumerated,
                          {{1, 512, 400}, {1, 1024, 400}, {1, 2048, 400}, {1, 3072, 400}}, {}};
  description.inputs = {ModelDescription::arrayFeature("feats", DataType::float32, {1, 512, 400}, buckets)};
  description.outputs = {ModelDescription::arrayFeature(output, DataType::float32, {})};
  return description;
}

void registerModels(const std::string& prefix, const std::string& featuresName = "features",
                    const std::string& scoresName = "scores") {
  ScriptedModel preprocessor;
  preprocessor.description = preprocessorDescription(featuresName);
  // Large inputs are not recorded across calls.
  preprocessor.recordInputs = false;
  preprocessor.predict = [featuresName](const ScriptedCall& call) {
    const MultiArray waveform = call.input("waveform");
    // Any samples after the last full 160-sample frame produce no feature.
    const int64_t count = waveform.count() / 160;
    // Only feature 0 of each 400-wide row is written; the rest of the row is left as the array was
    // allocated.
    MultiArray features({1, count, 400}, DataType::float32);
    const float* wave = waveform.data<float>();
    float* out = features.data<float>();
    for (int64_t i = 0; i < count; ++i) out[i * 400] = wave[i * 160] / 32768.0f;
    return DictionaryFeatureProvider{{featuresName, features}};
  };
  ScriptedModels::registerScript(prefix + "-pre", std::move(preprocessor));

  ScriptedModel scorer;
  scorer.description = scorerDescription(scoresName);
  scorer.recordInputs = false;
  scorer.predict = [scoresName](const ScriptedCall& call) {
    const MultiArray feats = call.input("feats");
    const int64_t length = feats.shape()[1];
    MultiArray scores({1, length, 2}, DataType::float32);
    for (int64_t i = 0; i < length; ++i) {
      // Channel 0 carries the value and channel 1 its complement; the tests expect the manager's
      // silence probability to equal channel 0.
      scores.setValue({0, i, 0}, feats.value({0, i, 0}));
      scores.setValue({0, i, 1}, 1 - feats.value({0, i, 0}));
    }
    return DictionaryFeatureProvider{{scoresName, scores}};
  };
  ScriptedModels::registerScript(prefix + "-scorer", std::move(scorer));
}

FsmnVadManager fsmnManagerWith(const std::string& prefix, const std::string& featuresName = "features",
                           const std::string& scoresName = "scores") {
  registerModels(prefix, featuresName, scoresName);
  // The models are built directly from the registered scripts, with no folders or downloads
  // involved.
  return FsmnVadManager(
      FsmnVadModels{ScriptedModels::makeModel(prefix + "-pre"), ScriptedModels::makeModel(prefix + "-scorer")});
}

// Audio whose frame i starts with probability[i] (and is silent otherwise).
std::vector<float> audioSpelling(const std::vector<float>& probabilities) {
  std::vector<float> audio(probabilities.size() * 160, 0.0f);
  // Only the first sample of each frame is set, since that is the only sample the preprocessor
  // reads.
  for (std::size_t i = 0; i < probabilities.size(); ++i) audio[i * 160] = probabilities[i];
  return audio;
}

class RecordingFetcher final : public ModelRepositoryFetcher {
public:
  void ensureRepository(Repo repo, const fs::path& modelsRoot, const DownloadProgressHandler&) override {
    // Records whether the fvad folder existed at fetch time, which shows whether a forced download
    // removed it first.
    calls.push_back({repo, modelsRoot, fs::exists(modelsRoot / "fsmn-vad")});
    if (writeModels) {
      // These bundles reference the fsmn-fetched scripts, so any test using this fetcher must
      // register that prefix.
      writeScriptedModel(modelsRoot / "fsmn-vad/FsmnVadPreprocessor.mlmodelc", "fsmn-fetched-pre",
                         preprocessorDescription());
      writeScriptedModel(modelsRoot / "fsmn-vad/FsmnVad.mlmodelc", "fsmn-fetched-scorer", scorerDescription());
    }
  }
  struct Call {
    Repo repo;
    fs::path modelsRoot;
    bool folderExisted;
  };
  std::vector<Call> calls;
  bool writeModels = true;
};

}  // namespace

TEST(FsmnVadDecision, NoSpeechNoSegments) {
  EXPECT_TRUE(FsmnVadManager::decide({}).empty());
  // 0.21 lies just above the speech limit, so 500 such frames give no segment.
  EXPECT_TRUE(FsmnVadManager::decide(std::vector<float>(500, 0.21f)).empty());
}

TEST(FsmnVadDecision, SegmentsOpenBeforeTheTurnAndEndAfterTheLastVoicedFrame) {
  // Speech frames 100…299: the window turns at frame 114 (start 79) and back
  // at 304; the 80th unvoiced frame is 383, reported 70 frames earlier.
  EXPECT_EQ(FsmnVadManager::decide(frames(1000, {{100, 300}})), (std::vector<FsmnVadSegment>{{790, 3130}}));
  // Exactly at the speech limit counts as speech.
  EXPECT_EQ(FsmnVadManager::decide(std::vector<float>(100, 0.2f)), (std::vector<FsmnVadSegment>{{0, 1000}}));
}

TEST(FsmnVadDecision, SpeechToTheEndClosesAtTheLastFrame) {
  // Speech from frame 200 turns at 214 and starts at 179 (1790 ms); it runs to the end, so the
  // segment closes at frame 500 (5000 ms).
  EXPECT_EQ(FsmnVadManager::decide(frames(500, {{200, 500}})), (std::vector<FsmnVadSegment>{{1790, 5000}}));
}

TEST(FsmnVadDecision, LongSpeechIsCutAndReopensAtOnce) {
  // The window turns at frame 40 and never falls silent.
  const auto segments = FsmnVadManager::decide(frames(6100, {{26, 6100}}));
  // The first segment covers exactly 60000 ms from its start at 50 ms. The second reopens 340 ms
  // before that cut and runs to the end at 6100 frames (61000 ms).
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0], (FsmnVadSegment{50, 60050}));
  EXPECT_EQ(segments[1], (FsmnVadSegment{59710, 61000}));
}

TEST(FsmnVadManager, DetectsTheSpeechTheModelsScore) {
  auto manager = fsmnManagerWith("fsmn-detect");
  // The same input as the decision test gives the same segment when passed through both models.
  EXPECT_EQ(manager.detect(audioSpelling(frames(1000, {{100, 300}}))), (std::vector<FsmnVadSegment>{{790, 3130}}));
  // Empty audio yields no segments.
  EXPECT_TRUE(manager.detect(std::vector<float>{}).empty());
}

TEST(FsmnVadManager, LongAudioYieldsOneProbabilityPerFrameAcrossChunks) {
  auto manager = fsmnManagerWith("fsmn-long");
  // 40 s: frame i spells i / 10000, so any duplicate or gap at a seam shows.
  std::vector<float> spelled(4000);
  // Every frame carries a distinct value, so a repeated or skipped frame at a chunk boundary
  // breaks the element-by-element comparison.
  for (std::size_t i = 0; i < spelled.size(); ++i) spelled[i] = float(i) / 10000.0f;
  const auto probabilities = manager.silenceProbabilities(audioSpelling(spelled));
  ASSERT_EQ(probabilities.size(), 4000u);
  for (std::size_t i = 0; i < probabilities.size(); ++i) ASSERT_FLOAT_EQ(probabilities[i], spelled[i]) << i;
  // Chunks of 3052 and 950 frames ran the scorer at 3072 and 1024 frames.
  EXPECT_EQ(ScriptedModels::find("fsmn-long-scorer")->predictionCount(), 2);
}

TEST(FsmnVadManager, MissingOutputsGiveTheirTexts) {
  // The preprocessor emits frames instead of features, so the manager finds no output under the
  // name it reads.
  auto noFeatures = fsmnManagerWith("fsmn-nofeatures", "frames", "scores");
  EXPECT_EQ(errorText([&] { noFeatures.detect(std::vector<float>(16000, 0.0f)); }),
            "ASR processing failed: FSMN-VAD preprocessor produced no `features`");
  // Likewise the scorer emits logits instead of scores.
  auto noScores = fsmnManagerWith("fsmn-noscores", "features", "logits");
  EXPECT_EQ(errorText([&] { noScores.detect(std::vector<float>(16000, 0.0f)); }),
            "ASR processing failed: FSMN-VAD scorer produced no `scores`");
}

TEST(FsmnVadModels, PresentModelsNeedNoFetch) {
  tolvane::test::TemporaryFolder root;
  registerModels("fsmn-present");
  writeScriptedModel(root / "fsmn-vad/FsmnVadPreprocessor.mlmodelc", "fsmn-present-pre", preprocessorDescription());
  writeScriptedModel(root / "fsmn-vad/FsmnVad.mlmodelc", "fsmn-present-scorer", scorerDescription());
  // Captures the system log so the already-present message can be checked; the log is detached
  // afterwards.
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  RecordingFetcher fetcher;
  // A complete folder returns its path with no fetch.
  EXPECT_EQ(FsmnVadModels::download(false, {}, fetcher, root.path()), root / "fsmn-vad");
  EXPECT_TRUE(fetcher.calls.empty());
  EXPECT_TRUE(sink->contains("FSMN-VAD models already present at: " + (root / "fsmn-vad").string()));
  platform::setSystemLog(nullptr);

  const auto models = FsmnVadModels::load(root / "fsmn-vad");
  // The preprocessor is loaded CPU-only and the scorer on CPU and Neural Engine.
  EXPECT_EQ(ScriptedModels::find("fsmn-present-pre")->loads().back().computeUnits, ComputeUnits::cpuOnly);
  EXPECT_EQ(ScriptedModels::find("fsmn-present-scorer")->loads().back().computeUnits, ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(FsmnVadManager(models).detect(audioSpelling(frames(500, {{200, 500}}))),
            (std::vector<FsmnVadSegment>{{1790, 5000}}));
}

TEST(FsmnVadModels, IncompleteOrForcedFoldersAreFetched) {
  tolvane::test::TemporaryFolder root;
  registerModels("fsmn-fetched");
  // Only the scorer is present, which is not enough for modelsExist.
  writeScriptedModel(root / "fsmn-vad/FsmnVad.mlmodelc", "fsmn-fetched-scorer", scorerDescription());
  EXPECT_FALSE(FsmnVadModels::modelsExist(root / "fsmn-vad"));

  RecordingFetcher fetcher;
  FsmnVadModels::download(false, {}, fetcher, root.path());
  ASSERT_EQ(fetcher.calls.size(), 1u);
  EXPECT_EQ(fetcher.calls[0].repo, Repo::fsmnVad);
  EXPECT_EQ(fetcher.calls[0].modelsRoot, root.path());
  // The fetcher wrote both bundles, so the folder is now complete.
  EXPECT_TRUE(FsmnVadModels::modelsExist(root / "fsmn-vad"));

  // Forced: the complete folder is removed before fetching again.
  FsmnVadModels::download(true, {}, fetcher, root.path());
  ASSERT_EQ(fetcher.calls.size(), 2u);
  // folderExisted false means the forced download deleted the complete folder before fetching.
  EXPECT_FALSE(fetcher.calls[1].folderExisted);

  // Forced on a missing folder still fetches.
  tolvane::test::TemporaryFolder other;
  // Forcing with no folder present just fetches.
  FsmnVadModels::download(true, {}, fetcher, other.path());
  EXPECT_EQ(fetcher.calls.size(), 3u);
}

TEST(FsmnVadModels, PackagesAreCompiledAndMissingModelsNamed) {
  tolvane::test::TemporaryFolder folder;
  registerModels("fsmn-package");
  // The preprocessor is given as a package to be compiled, while the scorer is already compiled;
  // both forms load.
  writeModelPackage(folder / "FsmnVadPreprocessor.mlpackage", scriptedManifest("fsmn-package-pre", preprocessorDescription()));
  writeScriptedModel(folder / "FsmnVad.mlmodelc", "fsmn-package-scorer", scorerDescription());
  const auto models = FsmnVadModels::load(folder.path());
  EXPECT_TRUE(models.preprocessor && models.scorer);

  tolvane::test::TemporaryFolder empty;
  // The error names the first model that is missing.
  EXPECT_EQ(errorText([&] { FsmnVadModels::load(empty.path()); }),
            "ASR processing failed: FSMN-VAD model not found: FsmnVadPreprocessor");
}

// Points TMPDIR, where packages are compiled, at a folder of the test's own.
class CompileFolder {
public:
  // Remembers any previous TMPDIR so the destructor can restore it, or unset it if there was none.
  CompileFolder() {
    if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
    setenv("TMPDIR", folder_.path().c_str(), 1);
  }
  ~CompileFolder() {
    if (previous_)
      setenv("TMPDIR", previous_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  bool isEmpty() const { return fs::is_empty(folder_.path()); }

private:
  tolvane::test::TemporaryFolder folder_;
  std::optional<std::string> previous_;
};

TEST(FsmnVadModels, PackagesCompiledForALoadLeaveNothingBehind) {
  registerModels("fsmn-leftover");
  tolvane::test::TemporaryFolder folder;
  // Both packages carry a 4096-byte weight file, so a compiled copy left behind would make the
  // folder non-empty.
  const WeightData weight{"weights/weight.bin", std::string(4096, 'w'), {}};
  writeModelPackage(folder / "FsmnVadPreprocessor.mlpackage",
                    scriptedManifest("fsmn-leftover-pre", preprocessorDescription()), {weight});
  writeModelPackage(folder / "FsmnVad.mlpackage", scriptedManifest("fsmn-leftover-scorer", scorerDescription()),
                    {weight});
  tolvane::test::TemporaryFolder broken;
  writeModelPackage(broken / "FsmnVadPreprocessor.mlpackage",
                    scriptedManifest("fsmn-leftover-unregistered", preprocessorDescription()), {weight});
  CompileFolder compiling;

  const auto models = FsmnVadModels::load(folder.path());
  // The load must remove its compiled copies from the temporary folder.
  EXPECT_TRUE(compiling.isEmpty()) << "a compiled copy was left in the temporary folder";
  // Only the compiled copy is removed; the source package stays.
  EXPECT_TRUE(fs::exists(folder / "FsmnVad.mlpackage" / "weights/weight.bin")) << "the package itself stays";
  // The models compute without the folders they were loaded from.
  EXPECT_EQ(FsmnVadManager(models).detect(audioSpelling(frames(500, {{200, 500}}))),
            (std::vector<FsmnVadSegment>{{1790, 5000}}));

  // A package whose load fails leaves nothing either.
  EXPECT_THROW(FsmnVadModels::load(broken.path()), std::exception);
  EXPECT_TRUE(compiling.isEmpty());
}

TEST(FsmnVadModels, DownloadAndLoadUsesTheDefaultModelsRoot) {
  // The default fetcher path writes bundles that use the fsmn-fetched scripts, so they must be
  // registered first.
  registerModels("fsmn-fetched");
  RecordingFetcher fetcher;
  // The models root is left at its default, so it must match modelsRootDirectory().
  const auto manager = FsmnVadManager::load({}, fetcher);
  ASSERT_EQ(fetcher.calls.size(), 1u);
  EXPECT_EQ(fetcher.calls[0].modelsRoot, FsmnVadModels::modelsRootDirectory());
  EXPECT_EQ(manager.detect(audioSpelling(frames(1000, {{100, 300}}))), (std::vector<FsmnVadSegment>{{790, 3130}}));
}

TEST(FsmnVadManager, DetectsInAFile) {
  tolvane::test::TemporaryFolder folder;
  auto manager = fsmnManagerWith("fsmn-file");
  const auto audio = audioSpelling(frames(1000, {{100, 300}}));
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  // 16 kHz mono float WAV, the 160-samples-per-10-ms rate the segment times assume.
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open((folder / "speech.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, audio.data(), sf_count_t(audio.size()));
  sf_close(file);
  // Reading from a file gives the same segment as passing the same audio in memory.
  EXPECT_EQ(manager.detect(folder / "speech.wav"), (std::vector<FsmnVadSegment>{{790, 3130}}));
  // A missing file throws instead of returning no segments.
  EXPECT_THROW(manager.detect(folder / "missing.wav"), std::exception);
}
