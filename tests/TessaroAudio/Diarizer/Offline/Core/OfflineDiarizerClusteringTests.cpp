// The clustering stage over prepared runs built by hand from the scripted
// diarizer's speaker vectors: training without non-finite embeddings, count
// constraints against what VBx finds, one-to-one assignment within a window,
// the export and the result's timings.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <set>

using namespace tessaro;
using platform::LogLevel;
using testing::HasSubstr;
using tolvane::test::errorText;

namespace offline_diarizer_clustering_tests {

// Frames per prepared window. At a frameDuration of 0.1 s this makes each window 10 s long, which
// is why every embedding ends at startTime + 10 and at frame frames - 1 = 99.
constexpr int64_t frames = 100;
// Written into a single element of an embedding to make that embedding non-finite.
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

class OfflineDiarizerClusteringTests : public testing::Test {
protected:
  // The speaker's scripted vector plus Gaussian noise with standard deviation 0.01, drawn from a
  // generator seeded with seed. Different seeds give close but unequal vectors for the same
  // speaker, so repeated windows are never exact duplicates.
  std::vector<float> voice(int speaker, uint32_t seed) const {
    std::vector<float> v = kit.speakerVector(speaker);
    std::mt19937 generator(seed);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (float& value : v) value += noise(generator);
    return v;
  }

  // Windows 2 s apart, each naming the voice of its local speaker slots (-1:
  // slot silent). Every named slot talks through the whole window.
  PreparedDiarization prepared(const std::vector<std::vector<int>>& windows) const {
    PreparedDiarization p;
    // A silent one-second source at 16 kHz; the windows and embeddings below are built by hand
    // rather than taken from this audio.
    p.audioSource = std::make_shared<ArrayAudioSampleSource>(std::vector<float>(16000, 0.0f));
    p.segmentation.numChunks = static_cast<int64_t>(windows.size());
    p.segmentation.numFrames = frames;
    // Three local slots per window, so every row of windows must have three entries; windows[c][s]
    // is read for s up to 2.
    p.segmentation.numSpeakers = 3;
    p.segmentation.frameDuration = 0.1;
    // The seed advances once per embedding, so no two embeddings share noise; for example, {{0, 1,
    // -1}, {0, 1, -1}} uses seeds 1 to 4.
    uint32_t seed = 1;
    for (std::size_t c = 0; c < windows.size(); ++c) {
      p.segmentation.chunkOffsets.push_back(2.0 * static_cast<double>(c));
      FrameRows weights(frames, 3);
      p.segmentation.logProbs.push_back(FrameRows(frames, 7));
      for (int64_t s = 0; s < 3; ++s) {
        if (windows[c][s] < 0) continue;
        // A named slot gets weight 1 in every frame, so it speaks through the whole window; silent
        // slots keep the weights FrameRows starts with.
        for (int64_t f = 0; f < frames; ++f) weights[f][s] = 1.0f;
        TimedEmbedding e;
        e.chunkIndex = static_cast<int64_t>(c);
        e.speakerIndex = s;
        e.endFrame = frames - 1;
        e.startTime = 2.0 * static_cast<double>(c);
        // Windows start 2 s apart but each lasts 10 s, so embeddings in consecutive windows
        // overlap by 8 s.
        e.endTime = e.startTime + 10.0;
        e.embedding256 = voice(windows[c][s], seed++);
        // rho128 is computed from the noisy 256-value vector, so both forms describe the same
        // voice.
        e.rho128 = kit.expectedRho(e.embedding256);
        p.timedEmbeddings.push_back(std::move(e));
      }
      p.segmentation.speakerWeights.push_back(std::move(weights));
    }
    // A fixed loading time that the result's timings must pass through unchanged.
    p.audioLoadingSeconds = 0.5;
    return p;
  }

  // Builds a manager on the scripted models with a compilation time of 3.5 s, so the result's
  // timings can be checked for that exact value.
  OfflineDiarizerManager manager(OfflineDiarizerConfig config = {}) const {
    OfflineDiarizerManager m(std::move(config));
    OfflineDiarizerModels models = kit.models();
    models.compilationDuration = 3.5;
    m.initialize(models);
    return m;
  }

  // The speaker id of each chunk embedding, in the result's order. It dereferences
  // chunkEmbeddings, so the config used must set exposeChunkEmbeddings.
  static std::vector<std::string> speakerIds(const DiarizationResult& result) {
    std::vector<std::string> ids;
    for (const auto& chunk : *result.chunkEmbeddings) ids.push_back(chunk.speakerId);
    return ids;
  }


  test::CapturedLog log;
  // A one-second recording with no turns; the kit requires a recording, but these tests take their
  // voices from kit.speakerVector instead.
  std::shared_ptr<const test::LabelledRecording> recording =
      std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(1.0, {}));
  test::ScriptedDiarizer kit{recording, {.pldaScale = 1.0f}};
};

// A single embedding must give one S1 segment covering its 0 to 10 s, a one-entry speaker
// database, and timings carrying the fixture's 3.5 s compilation and 0.5 s loading.
TEST_F(OfflineDiarizerClusteringTests, OneEmbeddingIsOneSpeakerWithTheRunsTimings) {
  OfflineDiarizerConfig config;
  config.exposeChunkEmbeddings = true;
  const auto p = prepared({{0, -1, -1}});
  const DiarizationResult result = manager(config).cluster(p);

  EXPECT_TRUE(log.contains(LogLevel::debug, "OfflineDiarizer", "Clustering will use 1/1 embeddings (NaN filtered)"));
  EXPECT_THAT(speakerIds(result), testing::ElementsAre("S1"));
  ASSERT_EQ(result.segments.size(), 1u);
  EXPECT_EQ(result.segments[0].speakerId, "S1");
  EXPECT_FLOAT_EQ(result.segments[0].startTimeSeconds, 0.0f);
  EXPECT_FLOAT_EQ(result.segments[0].endTimeSeconds, 10.0f);
  ASSERT_TRUE(result.speakerDatabase);
  EXPECT_EQ(result.speakerDatabase->size(), 1u);
  ASSERT_TRUE(result.timings);
  EXPECT_EQ(result.timings->modelCompilationSeconds, 3.5);
  EXPECT_EQ(result.timings->audioLoadingSeconds, 0.5);
  EXPECT_GE(result.timings->postProcessingSeconds, 0.0);
}

TEST_F(OfflineDiarizerClusteringTests, NonFiniteEmbeddingsStayOutOfTrainingButAreAssigned) {
  OfflineDiarizerConfig config;
  config.exposeChunkEmbeddings = true;
  auto p = prepared({{0, -1, -1}, {0, -1, -1}, {0, -1, -1}});
  // Window 2's embedding gets one NaN, so training uses 2 of the 3 embeddings, yet all three are
  // still labelled S1.
  p.timedEmbeddings[2].embedding256[7] = nanf;
  const DiarizationResult result = manager(config).cluster(p);
  EXPECT_TRUE(log.contains(LogLevel::debug, "OfflineDiarizer", "Clustering will use 2/3 embeddings (NaN filtered)"));
  EXPECT_THAT(speakerIds(result), testing::ElementsAre("S1", "S1", "S1"));

  auto allBad = prepared({{0, 1, -1}});
  // When every embedding is non-finite, the log still reports 2/2, so the stage trains on all of
  // them rather than on none.
  for (auto& e : allBad.timedEmbeddings) e.embedding256[0] = nanf;
  manager(config).cluster(allBad);
  EXPECT_TRUE(log.contains(LogLevel::debug, "OfflineDiarizer", "Clustering will use 2/2 embeddings (NaN filtered)"));
}

TEST_F(OfflineDiarizerClusteringTests, FewerSpeakersThanFoundShareSpeakersEvenWithinAWindow) {
  // Six windows, each with voices 0, 1 and 2 in slots 0, 1 and 2.
  const auto p = prepared({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}});

  // Left to itself the stage finds all three voices.
  OfflineDiarizerConfig free;
  free.exposeChunkEmbeddings = true;
  const auto unconstrained = speakerIds(manager(free).cluster(p));
  EXPECT_EQ(std::set<std::string>(unconstrained.begin(), unconstrained.end()),
            (std::set<std::string>{"S1", "S2", "S3"}));

  // Asked for two, two of the voices are re-clustered into one speaker, and
  // both keep it within every window: one-to-one assignment is not applied
  // to a count that was imposed, so nobody is left unassigned.
  OfflineDiarizerConfig config = OfflineDiarizerConfig().withSpeakers(2);
  config.exposeChunkEmbeddings = true;
  const auto ids = speakerIds(manager(config).cluster(p));
  // Window w's embeddings sit at positions 3w to 3w+2 of ids, because prepared pushes the slots in
  // order. Two distinct ids per window means two slots share a speaker.
  for (std::size_t w = 0; w < 6; ++w) {
    EXPECT_EQ(std::set<std::string>(ids.begin() + 3 * w, ids.begin() + 3 * w + 3).size(), 2u) << w;
  }
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "unassigned"), 0);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (std::set<std::string>{"S1", "S2"}));
}

TEST_F(OfflineDiarizerClusteringTests, AWindowWithMoreLocalSpeakersThanCentroidsLeavesOneUnassigned) {
  tolvane::test::TemporaryFolder folder;
  OfflineDiarizerConfig config;
  config.exposeChunkEmbeddings = true;
  config.exportSettings.embeddingsPath = (folder / "embeddings.json").string();
  // Window 0 uses voice 0 in two slots, so it holds three local speakers while only two voices
  // exist. One of its voice-0 slots, index 0 or 2, must stay unassigned.
  const auto p = prepared({{0, 1, 0}, {0, 1, -1}, {0, 1, -1}, {0, 1, -1}});
  const DiarizationResult result = manager(config).cluster(p);

  const auto ids = speakerIds(result);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "unassigned"), 1);
  EXPECT_TRUE(ids[0] == "unassigned" || ids[2] == "unassigned");
  // Unassigned embeddings carry cluster -2, both in the assignment histogram and in the exported
  // file.
  EXPECT_TRUE(log.contains(LogLevel::debug, "OfflineDiarizer", "centroids (assignment histogram: [-2: 1, "));

  std::ifstream in(*config.exportSettings.embeddingsPath);
  const auto exported = nlohmann::json::parse(in);
  // The export holds one entry per embedding: 3 + 2 + 2 + 2 = 9.
  ASSERT_EQ(exported.size(), p.timedEmbeddings.size());
  int unassigned = 0;
  for (const auto& entry : exported) unassigned += entry["cluster"] == -2 ? 1 : 0;
  EXPECT_EQ(unassigned, 1);
  EXPECT_TRUE(log.contains(LogLevel::info, "OfflineDiarizer", "Exported 9 embeddings to "));
}

TEST_F(OfflineDiarizerClusteringTests, FailuresComeBeforeOrAfterClusteringAsTheyArise) {
  // Failures are checked in order. A manager that was never initialised fails before clustering,
  // and so does a run with no windows.
  EXPECT_EQ(errorText([&] { OfflineDiarizerManager(OfflineDiarizerConfig{}).cluster(prepared({{0, -1, -1}})); }),
            "Model not loaded: offline-diarizer");
  EXPECT_EQ(errorText([&] { manager().cluster(prepared({})); }), "No speech detected in audio");

  tolvane::test::TemporaryFolder folder;
  OfflineDiarizerConfig missingFolder;
  missingFolder.exportSettings.embeddingsPath = (folder / "missing" / "embeddings.json").string();
  // An export path inside a folder that does not exist raises std::system_error rather than an
  // OfflineDiarizationError.
  EXPECT_THROW(manager(missingFolder).cluster(prepared({{0, 1, -1}})), std::system_error);

  OfflineDiarizerConfig exporting;
  exporting.exportSettings.embeddingsPath = (folder / "embeddings.json").string();
  auto withNaN = prepared({{0, 1, -1}, {0, 1, -1}});
  // Embedding 3 is chunk 1, slot 1, because window 0 contributes indices 0 and 1.
  withNaN.timedEmbeddings[3].rho128[5] = std::nan("");
  EXPECT_EQ(errorText([&] { manager(exporting).cluster(withNaN); }),
            "Failed to export data: embedding 3 (chunk 1, speaker 1) holds a non-finite number");
  // The failed export writes nothing, not even a partial file.
  EXPECT_FALSE(std::filesystem::exists(folder / "embeddings.json"));
}

}  // namespace offline_diarizer_clustering_tests
