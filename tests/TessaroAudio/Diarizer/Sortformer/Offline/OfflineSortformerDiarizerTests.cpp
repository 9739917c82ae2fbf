// The whole-file Sortformer diarizer on a scripted model keyed to a known
// timeline: windows, slot alignment on the overlaps, averaging and the
// complete timeline it returns.

#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerDiarizer.h"

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineError.h"
#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"
#include "tests/TessaroAudio/Diarizer/Sortformer/Offline/ScriptedSortformer.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

using Runs = std::vector<std::pair<int64_t, int64_t>>;

// Speakers take turns of 16 frames followed by 4 silent ones, so every
// speaker talks in any 80 consecutive frames; frames in `silent` are silent.
std::vector<float> turnTaking(int64_t frames, std::pair<int64_t, int64_t> silent = {0, 0}) {
  // Four slot values per output frame, all silent until set below.
  std::vector<float> truth(static_cast<std::size_t>(frames * 4), 0.0f);
  for (int64_t f = 0; f < frames; ++f) {
    if (f >= silent.first && f < silent.second) continue;
    // The first 16 frames of every 20 belong to speaker (f / 20) % 4. For example, frame 45 has 45
    // % 20 = 5 and goes to speaker 2, while frame 57 has 57 % 20 = 17 and stays silent.
    if (f % 20 < 16) truth[static_cast<std::size_t>(f * 4 + (f / 20) % 4)] = 1.0f;
  }
  return truth;
}

// Collects the half-open frame runs where `slot` is above 0.5, in the same start/end form as the
// timeline's segments.
Runs runsOf(const std::vector<float>& values, int64_t slot) {
  Runs runs;
  const int64_t frames = static_cast<int64_t>(values.size()) / 4;
  for (int64_t f = 0; f < frames; ++f) {
    if (values[static_cast<std::size_t>(f * 4 + slot)] <= 0.5f) continue;
    // An active frame right after the last run extends that run, so active frames 0 to 15 give the
    // single run (0, 16).
    if (!runs.empty() && runs.back().second == f)
      runs.back().second = f + 1;
    else
      runs.emplace_back(f, f + 1);
  }
  return runs;
}

Runs segmentsOf(const DiarizerTimeline& timeline, int64_t slot) {
  Runs runs;
  const auto speakers = timeline.speakers();
  const auto found = speakers.find(slot);
  // A slot the timeline never created yields no runs, which compares equal to an all-silent slot.
  if (found == speakers.end()) return runs;
  for (const auto& segment : found->second->finalizedSegments()) runs.emplace_back(segment.startFrame, segment.endFrame);
  return runs;
}

class OfflineSortformerDiarizerTest : public testing::Test {
protected:
  // A diarizer over a scripted model that knows `truth` and the mel of `audio`.
  std::unique_ptr<OfflineSortformerDiarizer> diarizer(const std::vector<float>& audio, std::vector<float> truth,
                                                      const OfflineSortformerConfig& config, bool rotate = true) {
    // Each call gets fresh shared data; the registered script holds this pointer, so each
    // diarizer's recorded windows start empty.
    data = std::make_shared<test::SortformerScriptData>();
    AudioMelSpectrogram spectrogram;
    // The script finds its window by exact comparison with this mel, so it is computed from the
    // same audio the test later passes to the diarizer.
    auto mel = spectrogram.computeFlatTransposed(audio, 0.0f);
    data->mel = std::move(mel.mel);
    data->melFrames = mel.melLength;
    data->truth = std::move(truth);
    // Gives the hop the script expects. Overlap 100 gives (384 − 100) × 8 = 2272 mel frames, while
    // 1000 is held at 383 and gives a hop of 8.
    const int64_t overlap = std::max(0, std::min(383, config.overlapOutputFrames));
    data->hopMel = (384 - overlap) * 8;
    data->rotate = rotate;
    // Registration has to happen before makeModel below, which looks the script up by name.
    script = test::registerSortformerScript(scriptName, data);
    auto result = std::make_unique<OfflineSortformerDiarizer>(config);
    result->initialize(OfflineSortformerModels(config, ml::ScriptedModels::makeModel(scriptName), 0));
    return result;
  }

  void TearDown() override { ml::ScriptedModels::unregisterScript(scriptName); }

  // Naming the script after the running test keeps different tests' registrations apart; TearDown
  // removes it.
  std::string scriptName = std::string("offline-sortformer-") + testing::UnitTest::GetInstance()->current_test_info()->name();
  std::shared_ptr<test::SortformerScriptData> data;
  std::shared_ptr<ml::ScriptHandle> script;
};

}  // namespace

TEST_F(OfflineSortformerDiarizerTest, StitchedWindowsGiveBackTheTimeline) {
  // Window k starts at k × hop mel frames. At overlap 1000 the hop is 8, so the five windows start
  // at 0, 8, 16, 24 and 32.
  const struct {
    int64_t melFrames;
    int overlap;
    std::vector<int64_t> windows;
  } cases[] = {
      {2000, 100, {0}},
      {3072, 100, {0, 1}},           // a second window over the last 800 frames
      {5000, 100, {0, 1}},           // windows at 0 and 2272
      {3100, 1000, {0, 1, 2, 3, 4}},  // overlap held at 383: windows every 8 mel frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.melFrames);
    // Output frames are mel frames divided by 8 and rounded up, so 2000 gives 250 and 3100 gives
    // 388.
    const int64_t frames = (c.melFrames + 7) / 8;
    const auto truth = turnTaking(frames);
    // The script rotates each window's slots by its window number, so getting `truth` back exactly
    // shows the overlaps were used to realign the slots.
    auto sortformer = diarizer(test::noiseForMelFrames(c.melFrames), truth,
                               OfflineSortformerConfig::make(ModelNames::Sortformer::ModelPrecision::fp16, c.overlap));
    const auto timeline = sortformer->processComplete(test::noiseForMelFrames(c.melFrames));
    // The script appends the number of every window it answers, in call order.
    EXPECT_EQ(data->windows, c.windows);
    EXPECT_EQ(timeline->numFinalizedFrames(), frames);
    EXPECT_EQ(timeline->numTentativeFrames(), 0);
    EXPECT_EQ(timeline->finalizedPredictions(), truth);
    for (int64_t slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(segmentsOf(*timeline, slot), runsOf(truth, slot)) << slot;
      // Every slot must contain speech; otherwise an empty-run comparison would pass trivially.
      EXPECT_FALSE(runsOf(truth, slot).empty());
    }
    // Unregisters before the next case registers the same name again.
    ml::ScriptedModels::unregisterScript(scriptName);
  }
}

TEST_F(OfflineSortformerDiarizerTest, FiveThousandFramesAverageTheOverlap) {
  // T = 625; window 1 starts at output frame 284 and its values on 284…383 are
  // averaged with window 0's: a model that answers 0.8 where window 0 said 1
  // leaves 0.9 there.
  const auto truth = turnTaking(625);
  // With rotation off, both windows already share slot numbers, so only the averaging is under
  // test.
  auto sortformer = diarizer(test::noiseForMelFrames(5000), truth, OfflineSortformerConfig::offlineV2_1(), false);
  // Shares the same data, so the replacement script sees the window numbers answerWindow records.
  auto model = data;  // window 1 scaled by 0.8 through a second script
  platform::ml::ScriptedModel scaled;
  scaled.description = test::sortformerDescription();
  scaled.predict = [model](const ml::ScriptedCall& call) {
    auto answer = test::answerWindow(call, *model);
    // answerWindow has just appended the current window number, so back() tells which window this
    // call answers.
    if (model->windows.back() == 0) return answer;
    auto values = answer.multiArray("speaker_preds")->floatValues();
    for (auto& v : values) v *= 0.8f;
    return ml::DictionaryFeatureProvider{{"speaker_preds", ml::MultiArray::fromFloats({1, 384, 4}, values)}};
  };
  // Re-registering under the same name and initializing again makes the diarizer run the scaling
  // script.
  ml::ScriptedModels::registerScript(scriptName, std::move(scaled));
  sortformer->initialize(OfflineSortformerModels(OfflineSortformerConfig::offlineV2_1(),
                                                 ml::ScriptedModels::makeModel(scriptName), 0));
  const auto timeline = sortformer->processComplete(test::noiseForMelFrames(5000));
  const auto result = timeline->finalizedPredictions();
  ASSERT_EQ(result.size(), 625u * 4);
  for (int64_t f = 0; f < 625; ++f)
    for (int64_t s = 0; s < 4; ++s) {
      const float t = truth[static_cast<std::size_t>(f * 4 + s)];
      // Frames before 284 come from window 0 alone. Frames 284 to 383 average both windows, so t =
      // 1 gives (1 + 0.8) / 2 = 0.9. Later frames come from window 1 alone.
      const float expected = f < 284 ? t : f < 384 ? (t + 0.8f * t) * 0.5f : 0.8f * t;
      ASSERT_FLOAT_EQ(result[static_cast<std::size_t>(f * 4 + s)], expected) << f << " " << s;
    }
}

TEST_F(OfflineSortformerDiarizerTest, OverlapZeroPlacesWindowsBackToBackWithoutAligning) {
  const auto truth = turnTaking(625);
  // Overlap 0 gives a hop of 384 × 8 = 3072 mel frames, so window 1 starts at output frame 384 and
  // shares no frames with window 0.
  auto sortformer = diarizer(test::noiseForMelFrames(5000), truth,
                             OfflineSortformerConfig::make(ModelNames::Sortformer::ModelPrecision::fp16, 0));
  const auto timeline = sortformer->processComplete(test::noiseForMelFrames(5000));
  EXPECT_EQ(data->windows, (std::vector<int64_t>{0, 1}));
  // Window 1 (from frame 384) keeps its own slot numbers: slot s holds speaker s + 1.
  const auto result = timeline->finalizedPredictions();
  for (int64_t f = 0; f < 625; ++f)
    for (int64_t s = 0; s < 4; ++s) {
      // With no shared frames the rotation by 1 remains; for example, slot 0 at frame 400 carries
      // truth slot 1.
      const int64_t source = f < 384 ? s : (s + 1) % 4;
      ASSERT_EQ(result[static_cast<std::size_t>(f * 4 + s)], truth[static_cast<std::size_t>(f * 4 + source)]) << f;
    }
}

TEST_F(OfflineSortformerDiarizerTest, SilentOverlapKeepsTheWindowsSlots) {
  // Silence on frames 280 to 389 covers the whole overlap 284 to 383, leaving no speech to match
  // slots on.
  const auto truth = turnTaking(625, {280, 390});
  auto sortformer = diarizer(test::noiseForMelFrames(5000), truth, OfflineSortformerConfig::offlineV2_1());
  const auto result = sortformer->processComplete(test::noiseForMelFrames(5000))->finalizedPredictions();
  for (int64_t f = 0; f < 625; ++f)
    for (int64_t s = 0; s < 4; ++s) {
      const int64_t source = f < 384 ? s : (s + 1) % 4;
      ASSERT_EQ(result[static_cast<std::size_t>(f * 4 + s)], truth[static_cast<std::size_t>(f * 4 + source)]) << f;
    }
}

TEST_F(OfflineSortformerDiarizerTest, EmptyInputAndMissingModels) {
  // Constructed without models, so it must report itself unavailable and refuse to run.
  OfflineSortformerDiarizer bare;
  EXPECT_FALSE(bare.isAvailable());
  try {
    bare.processComplete(std::vector<float>(16000, 0.0f));
    ADD_FAILURE() << "ran without models";
  } catch (const SortformerError& error) {
    EXPECT_EQ(error.kind(), SortformerError::Kind::notInitialized);
  }

  // 100 mel frames give 13 output frames.
  auto sortformer = diarizer(test::noiseForMelFrames(100), turnTaking(13), OfflineSortformerConfig::offlineV2_1());
  EXPECT_TRUE(sortformer->isAvailable());
  // Empty audio yields an empty timeline with the diarizer's own config, and the model is never
  // called.
  const auto empty = sortformer->processComplete(std::vector<float>{});
  EXPECT_EQ(empty->numFrames(), 0);
  EXPECT_FALSE(empty->hasSegments());
  EXPECT_EQ(empty->config(), sortformer->timelineConfig());
  EXPECT_EQ(script->predictionCount(), 0);
  // The default timeline has 4 speakers and 0.08 s frames.
  EXPECT_EQ(sortformer->timelineConfig(), DiarizerTimelineConfig::defaultConfig(4, 0.08f));
}

TEST_F(OfflineSortformerDiarizerTest, ModelAnswersItCannotUseAreRefused) {
  // Three unusable answers: a wrong output name, an int32 array (reported the same as a missing
  // output), and 249 × 4 = 996 values where 250 frames need 1000.
  const struct {
    const char* name;
    std::function<ml::DictionaryFeatureProvider()> answer;
    const char* description;
  } cases[] = {
      {"missing", [] { return ml::DictionaryFeatureProvider{{"other", ml::MultiArray({1}, ml::DataType::float32)}}; },
       "Inference failed: Missing speaker_preds"},
      {"integers", [] { return ml::DictionaryFeatureProvider{{"speaker_preds", ml::MultiArray({1, 384, 4}, ml::DataType::int32)}}; },
       "Inference failed: Missing speaker_preds"},
      // 2000 mel frames write 250 output frames: 1000 values.
      {"short", [] { return ml::DictionaryFeatureProvider{{"speaker_preds", ml::MultiArray({1, 249, 4}, ml::DataType::float32)}}; },
       "Inference failed: speaker_preds holds 996 values, the window needs 1000"},
  };
  for (const auto& c : cases) {
    ml::ScriptedModel model;
    model.description = test::sortformerDescription();
    // The answer is captured by copy, so it stays alive inside the registered script.
    model.predict = [answer = c.answer](const ml::ScriptedCall&) { return answer(); };
    // Each case re-registers the shared name and builds a fresh diarizer on it.
    ml::ScriptedModels::registerScript(scriptName, std::move(model));
    OfflineSortformerDiarizer sortformer;
    sortformer.initialize(OfflineSortformerModels(OfflineSortformerConfig::offlineV2_1(),
                                                  ml::ScriptedModels::makeModel(scriptName), 0));
    try {
      sortformer.processComplete(test::noiseForMelFrames(2000));
      ADD_FAILURE() << c.name;
    } catch (const SortformerError& error) {
      EXPECT_EQ(error.kind(), SortformerError::Kind::inferenceFailed) << c.name;
      EXPECT_EQ(error.errorDescription(), c.description) << c.name;
    }
  }
}

TEST_F(OfflineSortformerDiarizerTest, ATimelineOfAnotherSpeakerCountRefusesTheMatrix) {
  // 2000 mel frames give 250 output frames, all within one window.
  auto truth = turnTaking(250);
  data = std::make_shared<test::SortformerScriptData>();
  const auto audio = test::noiseForMelFrames(2000);
  AudioMelSpectrogram spectrogram;
  data->mel = spectrogram.computeFlatTransposed(audio, 0.0f).mel;
  data->melFrames = 2000;
  data->truth = truth;
  script = test::registerSortformerScript(scriptName, data);
  // A timeline of three speakers while the model writes four slots per frame.
  auto timelineConfig = DiarizerTimelineConfig::defaultConfig(3, 0.08f);
  OfflineSortformerDiarizer sortformer(OfflineSortformerConfig::offlineV2_1(), timelineConfig);
  sortformer.initialize(OfflineSortformerModels(OfflineSortformerConfig::offlineV2_1(),
                                                ml::ScriptedModels::makeModel(scriptName), 0));
  // 250 frames × 4 slots = 1000 values, not a multiple of 3.
  EXPECT_THROW(sortformer.processComplete(audio), DiarizerTimelineError);
}

TEST_F(OfflineSortformerDiarizerTest, ConfigurationsTheFrontEndCannotFeedAreRefused) {
  using Edit = void (*)(OfflineSortformerConfig&);
  const std::pair<Edit, const char*> cases[] = {
      {[](auto& c) { c.melFeatures = 80; }, "Configuration error: melFeatures 80 differs from the mel front end's 128"},
      {[](auto& c) { c.sampleRate = 8000; }, "Configuration error: sampleRate 8000 differs from the mel front end's 16000"},
      {[](auto& c) { c.melWindow = 512; }, "Configuration error: melWindow 512 differs from the mel front end's 400"},
      {[](auto& c) { c.melStride = 80; }, "Configuration error: melStride 80 differs from the mel front end's 160"},
      {[](auto& c) { c.windowOutputFrames = 0; }, "Configuration error: windowOutputFrames 0 must be at least 1"},
      {[](auto& c) { c.subsamplingFactor = 0; }, "Configuration error: subsamplingFactor 0 must be at least 1"},
      {[](auto& c) { c.numSpeakers = -1; }, "Configuration error: numSpeakers -1 must be at least 1"},
  };
  for (const auto& [edit, text] : cases) {
    auto config = OfflineSortformerConfig::offlineV2_1();
    edit(config);
    try {
      // The constructor itself checks the config, before any model is given.
      OfflineSortformerDiarizer sortformer(config);
      ADD_FAILURE() << text;
    } catch (const SortformerError& error) {
      EXPECT_EQ(error.errorDescription(), text);
    }
    // The models constructor refuses the same config even with a null model.
    EXPECT_THROW(OfflineSortformerModels(config, nullptr, 0), SortformerError) << text;
  }
  const auto preset = OfflineSortformerConfig::offlineV2_1();
  // 3072 mel frames are the 384 output frames × 8 that the scripted model assumes; 0.08 s equals 8
  // × 160 / 16000.
  EXPECT_EQ(preset.windowMelFrames(), 3072);
  EXPECT_FLOAT_EQ(preset.frameDurationSeconds(), 0.08f);
  EXPECT_EQ(preset.overlapOutputFrames, 100);
}
