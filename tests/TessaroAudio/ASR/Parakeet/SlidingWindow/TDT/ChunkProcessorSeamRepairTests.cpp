#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkTokenPrinting.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkOracle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace chunk_processor_seam_repair_tests {

using namespace tessaro;
using namespace tessaro::test;

ChunkProcessor processorOver(const std::vector<float>& samples) {
  return ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(samples), static_cast<int64_t>(samples.size()),
                        AppLogger("ChunkProcessor"));
}

ChunkTranscript at(std::initializer_list<std::pair<int64_t, int64_t>> list) {
  ChunkTranscript out;
  for (auto [id, frame] : list) out.push_back({id, frame, 0.9f, 1});
  return out;
}

class SeamRepair : public testing::Test {
protected:
  // Runs the repair of `merged` over `speech` (or over `audio` when given)
  // with the oracle recognizer.
  ChunkTranscript repair(const OracleSpeech& speech, const ChunkTranscript& merged, int64_t dropEdgeFrames = 0,
                         const std::vector<float>* audio = nullptr) {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(++runs);
    const std::vector<float>& samples = audio ? *audio : speech.samples;
    recognizer = std::make_unique<OracleRecognizer>(std::make_shared<OracleModels>(makeOracleModels(name, speech)),
                                                    oracleConfig(), v3Facts(), static_cast<int64_t>(samples.size()),
                                                    dropEdgeFrames);
    const TokenVocabulary vocab = oracleVocabulary();
    return processorOver(samples).repairSeamGaps(merged, *recognizer, 2, 240000, 1.5, 0.005f,
                                                 ChunkProcessor::spliceSafeTokenIds(vocab), vocab, std::nullopt);
  }
  int64_t windows() const { return recognizer->counters->windows.load(); }

  std::unique_ptr<OracleRecognizer> recognizer;
  int runs = 0;
};

TEST(SpeechRmsThreshold, ThirtyPercentOfTheUpperQuartileWithinLimits) {
  struct Case {
    float level;
    float expected;
  } cases[] = {{0.0f, 0.008f}, {0.001f, 0.0005f}, {0.1f, 0.008f}, {0.01f, 0.003f}};
  for (const Case& c : cases) {
    std::vector<float> samples(kFrame * 20, c.level);
    samples.resize(samples.size() + 600, 1.0f);  // an incomplete last frame never counts
    EXPECT_NEAR(processorOver(samples).adaptiveSpeechRmsThreshold(), c.expected, 1e-6) << c.level;
  }
  // Silent frames are left out: one loud frame among silence sets the level.
  std::vector<float> mostlySilent(kFrame * 20, 0.0f);
  std::fill_n(mostlySilent.begin(), kFrame, 0.01f);
  EXPECT_NEAR(processorOver(mostlySilent).adaptiveSpeechRmsThreshold(), 0.003f, 1e-6);
}

TEST(SpeechLikeSeconds, CountsCompleteFramesAboveTheThreshold) {
  std::vector<float> samples(kFrame * 10, 0.0f);
  std::fill_n(samples.begin(), kFrame * 6, 0.01f);
  const ChunkProcessor p = processorOver(samples);
  EXPECT_NEAR(p.speechLikeSeconds(0, kFrame * 10, 0.005f), 0.48, 1e-9);
  EXPECT_NEAR(p.speechLikeSeconds(0, kFrame * 10, 0.02f), 0.0, 1e-9);
  // Frames counted from 640: the sixth holds 640 loud samples (RMS 0.0071).
  EXPECT_NEAR(p.speechLikeSeconds(640, kFrame * 10, 0.005f), 0.48, 1e-9);
  EXPECT_NEAR(p.speechLikeSeconds(640, kFrame * 10, 0.008f), 0.40, 1e-9);
  EXPECT_NEAR(p.speechLikeSeconds(0, kFrame * 6 - 1, 0.005f), 0.40, 1e-9);  // only complete frames
}

TEST_F(SeamRepair, RecoversTheWordsAGapSkippedAndOnlyThose) {
  const ChunkTranscript truth = at({{100, 0}, {101, 20}, {201, 21}, {102, 24}, {103, 27}, {104, 30},
                                    {105, 33}, {106, 36}, {150, 50}});
  const ChunkTranscript merged = at({{100, 0}, {150, 50}});
  EXPECT_EQ(repair(oracleSpeechOf(200, truth), merged), truth);
  EXPECT_EQ(windows(), 1);
}

TEST_F(SeamRepair, GapLengthAndSpeechDecideWhetherAGapIsExamined) {
  struct Case {
    const char* name;
    int64_t gapEnd;   // frame of the token after the gap (gap starts at frame 1)
    int speechFrames; // token frames inside the gap, from frame 3 on
    bool repaired;
  } cases[] = {
      {"17 frames", 18, 7, false},
      {"18 frames", 19, 7, true},
      {"0.48 s of speech", 40, 6, false},
      {"0.56 s of speech", 40, 7, true},
  };
  for (const Case& c : cases) {
    ChunkTranscript truth = at({{100, 0}});
    for (int i = 0; i < c.speechFrames; ++i) truth.push_back({110 + i, 3 + 2 * i, 0.9f, 1});
    truth.push_back({150, c.gapEnd, 0.9f, 1});
    const ChunkTranscript merged = at({{100, 0}, {150, c.gapEnd}});
    EXPECT_EQ(repair(oracleSpeechOf(100, truth), merged), c.repaired ? truth : merged) << c.name;
  }
}

TEST_F(SeamRepair, DropsRepeatsOfTheAnchorsAndLeadingWordContinuations) {
  // Inside the gap: a continuation, then the left anchor's word again within
  // 6 frames, the new words, and the right anchor's word again.
  const ChunkTranscript audio = at({{100, 0}, {201, 2}, {100, 4}, {120, 8}, {121, 11}, {122, 14}, {123, 17},
                                    {124, 20}, {125, 23}, {126, 26}, {150, 35}, {150, 40}});
  const ChunkTranscript merged = at({{100, 0}, {150, 40}});
  const ChunkTranscript expected = at({{100, 0}, {120, 8}, {121, 11}, {122, 14}, {123, 17}, {124, 20}, {125, 23},
                                       {126, 26}, {150, 40}});
  EXPECT_EQ(repair(oracleSpeechOf(100, audio), merged), expected);
}

TEST_F(SeamRepair, TriesTheCentredWindowWhenTheFirstFindsNothing) {
  // The worker loses 40 frames at the start of every window not starting at
  // 0: the window at the gap start finds nothing; the centred one, clamped to
  // the start of this short recording, finds the words.
  const ChunkTranscript truth = at({{100, 0}, {120, 20}, {121, 23}, {122, 26}, {123, 29}, {124, 32}, {125, 35},
                                    {126, 38}, {150, 60}});
  const ChunkTranscript merged = at({{100, 0}, {150, 60}});
  EXPECT_EQ(repair(oracleSpeechOf(300, truth), merged, 40), truth);
  EXPECT_EQ(windows(), 2);
}

TEST_F(SeamRepair, AGapThatYieldsNothingIsNeverTriedAgain) {
  // Loud audio the recognizer hears as nothing (level of id 600, not scripted)
  // in one gap, real words in another: the second gap's words are spliced in
  // and the next pass does not retry the first gap.
  const OracleSpeech speech = oracleSpeechOf(300, at({{100, 0}, {150, 40}, {120, 60}, {121, 63}, {122, 66},
                                                      {123, 69}, {124, 72}, {125, 75}, {126, 78}, {160, 100}}));
  std::vector<float> audio = speech.samples;
  std::fill(audio.begin() + 5 * kFrame, audio.begin() + 30 * kFrame, 0.06f);
  const ChunkTranscript merged = at({{100, 0}, {150, 40}, {160, 100}});
  const ChunkTranscript repaired = repair(speech, merged, 0, &audio);
  EXPECT_EQ(repaired.size(), 10u);
  EXPECT_EQ(windows(), 3);  // two for the silent-to-the-model gap, one for the words
}

TEST_F(SeamRepair, AttemptsAtMost32GapsPerRecording) {
  std::vector<float> audio(static_cast<std::size_t>(kFrame * 40 * 41), 0.06f);  // heard as nothing
  ChunkTranscript merged;
  for (int64_t i = 0; i <= 40; ++i) merged.push_back({100 + i, i * 40, 0.9f, 1});
  EXPECT_EQ(repair(OracleSpeech{}, merged, 0, &audio), merged);
  EXPECT_EQ(windows(), 64);  // 32 gaps, two windows each
}

// Finds exactly one new word per window, just after the gap start: every pass
// opens a new gap behind the word it found.
class OneWordWorker : public ChunkWorker {
public:
  ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float>, const ChunkInferenceRequest& request,
                                                     TdtDecoderState&, const platform::CancellationToken&) override {
    ChunkInferenceResult result;
    result.encoderSequenceLength = 188;
    result.hypothesis.ySequence = {next++};
    result.hypothesis.timestamps = {request.globalFrameOffset + 1};
    result.hypothesis.tokenConfidences = {0.9f};
    result.hypothesis.tokenDurations = {1};
    return result;
  }
  int64_t next = 120;
};

TEST(SeamRepairPasses, StopAfterThreePasses) {
  std::vector<float> audio(static_cast<std::size_t>(kFrame * 400), 0.01f);
  const ChunkTranscript merged = at({{100, 0}, {150, 300}});
  OneWordWorker worker;
  const TokenVocabulary vocab = oracleVocabulary();
  const ChunkTranscript repaired = processorOver(audio).repairSeamGaps(
      merged, worker, 2, 240000, 1.5, 0.005f, ChunkProcessor::spliceSafeTokenIds(vocab), vocab, std::nullopt);
  EXPECT_EQ(repaired, at({{100, 0}, {120, 2}, {121, 4}, {122, 6}, {150, 300}}));
}

}  // namespace chunk_processor_seam_repair_tests
