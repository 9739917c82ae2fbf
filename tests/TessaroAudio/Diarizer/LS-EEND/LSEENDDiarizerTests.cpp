// The streaming LS-EEND diarizer on a scripted model keyed to a known
// timeline: streaming in pieces, whole recordings, resets, and enrolment.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDDiarizer.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"
#include "TessaroAudio/Shared/AudioWAV.h"
#include "platform/ml/MLError.h"
#include "tests/TessaroAudio/Diarizer/LS-EEND/ScriptedLSEEND.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

using Runs = std::vector<std::pair<int64_t, int64_t>>;

// Turns one slot's per-frame truth into half-open runs of frames above 0.5. For example, frames 2,
// 3, 4 and 7 give {(2, 5), (7, 8)}.
Runs truthRuns(const std::function<float(int64_t, int64_t)>& truth, int64_t slot, int64_t frames) {
  Runs runs;
  for (int64_t f = 0; f < frames; ++f) {
    if (truth(f, slot) <= 0.5f) continue;
    if (!runs.empty() && runs.back().second == f)
      runs.back().second = f + 1;
    else
      runs.emplace_back(f, f + 1);
  }
  return runs;
}

// A slot the timeline has no speaker for gives no runs, which matches a slot whose truth never
// goes above 0.5.
Runs segmentsOf(const DiarizerTimeline& timeline, int64_t slot) {
  Runs runs;
  const auto speakers = timeline.speakers();
  if (const auto found = speakers.find(slot); found != speakers.end())
    for (const auto& segment : found->second->finalizedSegments()) runs.emplace_back(segment.startFrame, segment.endFrame);
  return runs;
}

class LSEENDDiarizerTest : public testing::Test {
protected:
  void SetUp() override {
    // Tests change data's truth and expected stream after the model is made, and that still
    // changes the model's output, so the data is shared rather than copied.
    script = test::registerLSEENDScript(scriptName, data);
    model = std::make_shared<LSEENDModel>(ml::ScriptedModels::makeModel(scriptName));
  }
  // Unregistering lets the next test register the same script name.
  void TearDown() override { ml::ScriptedModels::unregisterScript(scriptName); }

  // The timeline holds exactly the known timeline's frames and segments.
  void expectTruth(const DiarizerTimeline& timeline, int64_t minimumFrames) {
    const int64_t frames = timeline.numFinalizedFrames();
    EXPECT_GE(frames, minimumFrames);
    const auto values = timeline.finalizedPredictions();
    // Predictions are stored frame by frame with four slots each, so slot s of frame f is at f * 4
    // + s.
    ASSERT_EQ(values.size(), static_cast<std::size_t>(frames * 4));
    for (int64_t f = 0; f < frames; ++f)
      for (int64_t s = 0; s < 4; ++s)
        ASSERT_EQ(values[static_cast<std::size_t>(f * 4 + s)], test::turnTaking(f, s)) << f << " " << s;
    for (int64_t s = 0; s < 4; ++s) EXPECT_EQ(segmentsOf(timeline, s), truthRuns(test::turnTaking, s, frames)) << s;
  }

  float counter(const LSEENDDiarizer& diarizer) {
    // The value checked here equals the frames fed to the model: after 17 frames processed with a
    // delay of 3, the tests expect 20.
    return static_cast<float>(diarizer.session()->copyState().encRetScale.value(0));
  }

  std::string scriptName = "lseend-diarizer-test";
  std::shared_ptr<test::LSEENDScriptData> data = std::make_shared<test::LSEENDScriptData>();
  std::shared_ptr<ml::ScriptHandle> script;
  std::shared_ptr<LSEENDModel> model;
  tolvane::test::TemporaryFolder folder;
};

}  // namespace

TEST_F(LSEENDDiarizerTest, StreamingInRandomPiecesGivesTheTimeline) {
  const auto audio = test::seededNoise(45000);
  data->expectedStream = test::expectedMelStream(data->metadata, audio, 20000);
  // Two seeds give different piece sizes, and both must give the same timeline.
  for (unsigned seed : {4u, 5u}) {
    LSEENDDiarizer diarizer(model);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::size_t> size(1, 12000);
    for (std::size_t at = 0; at < audio.size();) {
      const std::size_t n = std::min(size(generator), audio.size() - at);
      diarizer.process(std::span<const float>(audio).subspan(at, n));
      at += n;
    }
    // Output trails the frames given to the model by the model's delay of three frames.
    EXPECT_EQ(diarizer.numFramesProcessed(), diarizer.framesFedToModel() - 3);
    EXPECT_TRUE(diarizer.finalizeSession().has_value());
    // A second finalize has nothing left to flush and returns no update.
    EXPECT_FALSE(diarizer.finalizeSession().has_value());
    EXPECT_TRUE(diarizer.isFinalized());
    // At 8000 Hz with 0.1 s frames, a frame is 800 samples, so 45000 samples hold at least 56
    // whole frames.
    expectTruth(diarizer.timeline(), 45000 / 800);
  }
  // Each of the two runs makes 7 chunks, and each chunk's features are checked once.
  EXPECT_EQ(data->featureChecks, 14);
}

TEST_F(LSEENDDiarizerTest, FirstChunkGivesChunkSizeLessTheDelay) {
  LSEENDDiarizer diarizer(model);
  // 7000 samples are less than one 8000-sample chunk, so there is no update yet.
  EXPECT_FALSE(diarizer.process(test::seededNoise(7000)).has_value());
  EXPECT_EQ(diarizer.timeline().numFinalizedFrames(), 0);
  const auto update = diarizer.process(test::seededNoise(2000, 3));
  ASSERT_TRUE(update.has_value());
  // The first chunk's 10 frames, less the delay of 3, give 7.
  EXPECT_EQ(diarizer.numFramesProcessed(), 7);
  diarizer.process(test::seededNoise(8000, 4));
  // Two chunks give 20 frames to the model, and 17 of them come out.
  EXPECT_EQ(diarizer.numFramesProcessed(), 17);
  EXPECT_EQ(counter(diarizer), 20.0f);
  diarizer.reset();
  EXPECT_EQ(counter(diarizer), 0.0f);
  EXPECT_EQ(diarizer.framesFedToModel(), 0);
  EXPECT_EQ(diarizer.timeline().numFinalizedFrames(), 0);
}

TEST_F(LSEENDDiarizerTest, WholeRecordingsWithAndWithoutFinalizing) {
  const auto audio = test::seededNoise(45000);
  data->expectedStream = test::expectedMelStream(data->metadata, audio, 20000);
  LSEENDDiarizer diarizer(model);
  std::vector<int64_t> progress;
  DiarizerTimeline& finalized = diarizer.processComplete(audio, std::nullopt, std::nullopt, true,
                                                         [&](int64_t done, int64_t expected, int64_t chunks) {
                                                           EXPECT_EQ(done, chunks * 8000);
                                                           // Finalizing pads 45000 samples up to 7 whole chunks
                                                           // of 8000.
                                                           EXPECT_EQ(expected, 7 * 8000);
                                                           progress.push_back(chunks);
                                                         });
  EXPECT_EQ(progress, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  // 7 chunks of 10 frames, less the delay of 3, make 67 frames.
  EXPECT_EQ(finalized.numFinalizedFrames(), 67);
  expectTruth(finalized, 57);

  // Without finalizing, the trailing audio shorter than a chunk waits.
  DiarizerTimeline& open = diarizer.processComplete(audio, std::nullopt, std::nullopt, false);
  // Without the drain, only 5 whole chunks run: 50 frames less the 3 of delay.
  EXPECT_EQ(open.numFinalizedFrames(), 47);
  EXPECT_FALSE(diarizer.isFinalized());
  const auto values = open.finalizedPredictions();
  // One slot per frame is checked, moving to the next slot every ten frames.
  for (int64_t f = 0; f < 47; ++f) ASSERT_EQ(values[static_cast<std::size_t>(f * 4 + (f / 10) % 4)], test::turnTaking(f, (f / 10) % 4));

  // A file (features not checked: the file holds 16-bit samples).
  data->expectedStream.clear();
  // The samples are written as WAV data at 8000 Hz.
  const auto bytes = AudioWAV::data(audio, 8000, false);
  const auto file = folder / "recording.wav";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  expectTruth(diarizer.processComplete(file), 57);

  // Pieces at 44.1 kHz become the same number of frames at 8 kHz.
  LSEENDDiarizer resampling(model);
  // Five seconds at 44.1 kHz is 40000 samples at 8 kHz, which makes 50 frames of 800.
  const auto fast = test::seededNoise(44100 * 5, 6);
  for (std::size_t at = 0; at < fast.size(); at += 10000)
    resampling.process(std::span<const float>(fast).subspan(at, std::min<std::size_t>(10000, fast.size() - at)), 44100.0);
  resampling.finalizeSession();
  expectTruth(resampling.timeline(), 50);
}

TEST_F(LSEENDDiarizerTest, LifecycleWithoutAndWithAModel) {
  LSEENDDiarizer bare;
  EXPECT_FALSE(bare.isAvailable());
  // With no model, the config falls back to 1 speaker and 0.1 s frames.
  EXPECT_EQ(bare.timelineConfig(), DiarizerTimelineConfig::defaultConfig(1, 0.1f));
  // Empty audio is accepted without a model, but any samples throw.
  EXPECT_NO_THROW(bare.addAudio(std::vector<float>{}));
  EXPECT_THROW(bare.addAudio(std::vector<float>(10, 0.0f)), LSEENDError);
  EXPECT_THROW(bare.process(), LSEENDError);
  EXPECT_THROW(bare.finalizeSession(), LSEENDError);
  EXPECT_THROW(bare.processComplete(std::vector<float>(10, 0.0f)), LSEENDError);

  auto requested = DiarizerTimelineConfig::defaultConfig(2, 0.5f);
  requested.onsetThreshold = 0.7f;
  LSEENDDiarizer diarizer(model, requested);
  // The model's 4 speakers and 0.1 s frames replace the requested 2 and 0.5, while the requested
  // onset threshold is kept.
  EXPECT_EQ(diarizer.timeline().config().numSpeakers, 4);
  EXPECT_FLOAT_EQ(diarizer.timeline().config().frameDurationSeconds, 0.1f);
  EXPECT_FLOAT_EQ(diarizer.timeline().config().onsetThreshold, 0.7f);
  EXPECT_EQ(diarizer.targetSampleRate(), 8000);
  // The rate is derived from the float 0.1 widened to double, so it is compared against the same
  // expression rather than 10.
  EXPECT_DOUBLE_EQ(*diarizer.modelFrameHz(), 1.0 / static_cast<double>(0.1f));
  EXPECT_EQ(diarizer.numSpeakers(), 4);

  diarizer.processComplete(test::seededNoise(20000));
  const int64_t frames = diarizer.timeline().numFinalizedFrames();
  // Cleanup drops the model but keeps the timeline it built.
  diarizer.cleanup();
  EXPECT_FALSE(diarizer.isAvailable());
  EXPECT_FALSE(diarizer.numSpeakers().has_value());
  EXPECT_EQ(diarizer.timeline().numFinalizedFrames(), frames);
  EXPECT_THROW(diarizer.process(), LSEENDError);
}

TEST_F(LSEENDDiarizerTest, WholeRecordingsKeepEnrolledSpeakersOnlyOnAnEmptyTimeline) {
  LSEENDDiarizer diarizer(model);
  diarizer.timeline().upsertSpeaker(std::string("Alice"), 3);
  // The timeline has no segments yet, so the name enrolled in slot 3 survives the recording.
  diarizer.processComplete(test::seededNoise(20000));
  ASSERT_TRUE(diarizer.timeline().speakers().contains(3));
  EXPECT_EQ(diarizer.timeline().speakers().at(3)->name(), "Alice");
  diarizer.timeline().upsertSpeaker(std::string("Bob"), 2);
  // The timeline now has segments: a new recording starts without speakers.
  diarizer.processComplete(std::vector<float>(4000, 0.0f));
  // Bob is cleared along with Alice, since starting a new recording replaces every speaker.
  for (const auto& [index, speaker] : diarizer.timeline().speakers()) EXPECT_FALSE(speaker->name().has_value());
}

TEST_F(LSEENDDiarizerTest, EnrolmentTakesAFreeSlotOverAnOccupiedOne) {
  LSEENDDiarizer diarizer(model);
  // Processing first puts frames and state in place, which the successful enrolment below clears.
  diarizer.process(test::seededNoise(20000));
  diarizer.timeline().upsertSpeaker(std::string("Bob"), 0);
  // Only slot 0 speaks in the sample (in runs of three frames).
  data->truth = [](int64_t frame, int64_t slot) { return slot == 0 && frame % 4 != 3 ? 1.0f : 0.0f; };
  auto speaker = diarizer.enrollSpeaker(test::seededNoise(16000, 8), std::nullopt, std::string("Alice"), false);
  EXPECT_EQ(speaker, nullptr);  // slot 0 is Bob's and no free slot spoke

  // Slot 0 louder than slot 1, which is free.
  data->truth = [](int64_t frame, int64_t slot) {
    // Slot 0 is active three frames in four and slot 1 every other frame.
    return (slot == 0 && frame % 4 != 3) || (slot == 1 && frame % 2 == 0) ? 1.0f : 0.0f;
  };
  speaker = diarizer.enrollSpeaker(test::seededNoise(16000, 8), std::nullopt, std::string("Alice"), false);
  ASSERT_NE(speaker, nullptr);
  // Slot 0 speaks more but is Bob's, so the free slot 1 is chosen.
  EXPECT_EQ(speaker->index(), 1);
  EXPECT_EQ(speaker->name(), "Alice");
  // A successful enrolment leaves the stream empty, with no finalized frames and nothing fed to
  // the model, while the names stay.
  EXPECT_EQ(diarizer.timeline().numFinalizedFrames(), 0);
  EXPECT_EQ(diarizer.framesFedToModel(), 0);
  EXPECT_EQ(diarizer.timeline().speakers().at(0)->name(), "Bob");

  // Overwriting names the loudest slot even when it is taken.
  data->truth = [](int64_t frame, int64_t slot) { return slot == 0 && frame % 4 != 3 ? 1.0f : 0.0f; };
  // With overwrite set, the slot that speaks most is named even though Bob holds it.
  speaker = diarizer.enrollSpeaker(test::seededNoise(16000, 8), std::nullopt, std::string("Carol"), true);
  ASSERT_NE(speaker, nullptr);
  EXPECT_EQ(speaker->index(), 0);
  EXPECT_EQ(speaker->name(), "Carol");
}

TEST_F(LSEENDDiarizerTest, UnattributedOrFailedEnrolmentLeavesEverythingAsBefore) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    data->truth = test::turnTaking;
    LSEENDDiarizer diarizer(model);
    diarizer.process(test::seededNoise(30000));
    const auto providerBefore = diarizer.session()->takeSnapshot();
    const auto predictionsBefore = diarizer.timeline().finalizedPredictions();
    const auto segmentsBefore = segmentsOf(diarizer.timeline(), 0);
    const int64_t fedBefore = diarizer.framesFedToModel();
    const float counterBefore = counter(diarizer);
    // A non-zero state makes it possible to see below whether the state was restored.
    ASSERT_GT(counterBefore, 0.0f);

    if (failing) {
      // A model whose fifth prediction fails: three for the stream, then the
      // enrolment's drain, then its sample.
      test::registerLSEENDScript("lseend-diarizer-failing", data, 5);
      // Swapping in the failing model keeps the timeline; the extra 30000 samples then use up its
      // working predictions.
      diarizer.initialize(std::make_shared<LSEENDModel>(ml::ScriptedModels::makeModel("lseend-diarizer-failing")));
      ml::ScriptedModels::unregisterScript("lseend-diarizer-failing");
      diarizer.process(test::seededNoise(30000));
    }
    const auto before = diarizer.session()->takeSnapshot();
    const auto predictions = diarizer.timeline().finalizedPredictions();
    const int64_t fed = diarizer.framesFedToModel();
    const float count = counter(diarizer);
    if (!failing) {
      // With no slot active, enrolment finds nobody to name.
      data->truth = [](int64_t, int64_t) { return 0.0f; };
      EXPECT_EQ(diarizer.enrollSpeaker(test::seededNoise(16000, 8), std::nullopt, std::string("Alice"), false), nullptr);
    } else {
      // The model's failure reaches the caller as an MLError rather than being swallowed.
      EXPECT_THROW(diarizer.enrollSpeaker(test::seededNoise(16000, 8), std::nullopt, std::string("Alice"), false),
                   ml::MLError);
    }
    const auto after = diarizer.session()->takeSnapshot();
    // After either outcome, the provider's queues, normalisation mean, mask position and state
    // match the snapshot taken just before enrolment.
    EXPECT_EQ(after.melQueue, before.melQueue);
    EXPECT_EQ(after.audioQueue, before.audioQueue);
    EXPECT_EQ(after.cmnMean, before.cmnMean);
    EXPECT_EQ(after.decoderMaskEnd, before.decoderMaskEnd);
    EXPECT_EQ(counter(diarizer), count);
    EXPECT_EQ(diarizer.timeline().finalizedPredictions(), predictions);
    EXPECT_EQ(diarizer.framesFedToModel(), fed);
    // No speaker has received Alice's name.
    EXPECT_TRUE(diarizer.timeline().speakers().empty() || !diarizer.timeline().speakers().begin()->second->name());
    if (!failing) {
      EXPECT_EQ(predictions, predictionsBefore);
      EXPECT_EQ(fed, fedBefore);
      EXPECT_EQ(segmentsOf(diarizer.timeline(), 0), segmentsBefore);
      EXPECT_EQ(before.melQueue, providerBefore.melQueue);
    }
  }
}
