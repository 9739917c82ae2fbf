// The streaming Unified recognizer end to end on scripted models through the
// real mel front end: long streams of every preset give exactly the planned
// tokens at their frames, windows decode only their new frames, timings are
// handed out once, old audio is released, failures skip a window without
// decoding anything twice, and audio can be appended while a window is encoded.

#include "tests/TessaroAudio/ASR/Parakeet/Unified/UnifiedRecognizerFixture.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/support/ErrorText.h"

#include <random>
#include <thread>

using namespace tessaro;
using namespace tessaro::test;
using tolvane::test::errorText;

namespace {

class StreamingUnifiedTest : public UnifiedRecognizerTest {
protected:
  // Feeds `audio` in seeded random pieces, processing after each.
  void stream(StreamingUnifiedAsrManager& recognizer, const std::vector<float>& audio, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> piece(1, 9000);
    for (std::size_t at = 0; at < audio.size();) {
      const std::size_t count = std::min(piece(random), audio.size() - at);
      recognizer.appendSamples(std::span(audio).subspan(at, count));
      at += count;
      recognizer.processBufferedAudio();
      const auto windower = recognizer.windower();
      // Only the audio of the next window is kept.
      EXPECT_EQ(recognizer.samplesGlobalStart(),
                std::max<std::int64_t>(0, windower.consumedSamples - recognizer.config().windowSamples()));
    }
  }
};

std::vector<FrameSymbols> longPlan(std::size_t frames, unsigned seed) {
  auto plan = randomUnifiedFrames(frames, seed);
  // One id the vocabulary has no piece for.
  for (std::size_t f = 10; f < plan.size(); ++f)
    if (plan[f].first != kNoSymbol && plan[f].second == kNoSymbol) {
      plan[f].first = kUnifiedPiecelessToken;
      break;
    }
  return plan;
}

TEST_F(StreamingUnifiedTest, ALongStreamGivesThePlannedTokensAtTheirFramesForEveryPreset) {
  struct Case {
    std::int64_t chunk, right;
    std::string name;
  };
  for (const Case& c : {Case{13, 13, "2080ms"}, Case{7, 7, "1120ms"}, Case{2, 2, "320ms"}, Case{7, 1, "640ms"}}) {
    SCOPED_TRACE(c.name);
    auto& recognizer = loadStreaming(unifiedPreset(c.chunk, c.right));
    EXPECT_EQ(recognizer.displayName(), "Parakeet Unified 0.6B (" + c.name + ")");
    std::vector<std::string> partials;
    recognizer.setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
    const auto plan = longPlan(300, 11);
    const auto expected = expectedUnified(plan);
    stream(recognizer, unifiedStreamAudio(plan), 5);
    EXPECT_EQ(recognizer.finish(), expected.transcript);
    EXPECT_EQ(recognizer.accumulatedTokenIds(), expected.ids);
    // Every frame decoded exactly once: one joint call per token plus the
    // blank that ends the frame.
    EXPECT_EQ(set.joint->predictionCount(), static_cast<std::int64_t>(plan.size() + expected.ids.size()));
    EXPECT_EQ(recognizer.consumeTokenTimings(), expected.timings);
    EXPECT_TRUE(recognizer.consumeTokenTimings().empty());
    ASSERT_FALSE(partials.empty());
    EXPECT_EQ(partials.back(), expected.transcript);
    EXPECT_EQ(recognizer.finish(), expected.transcript);  // nothing is cleared
    EXPECT_LE(recognizer.retainedSampleCount(), static_cast<std::size_t>(recognizer.config().windowSamples()));
  }
}

TEST_F(StreamingUnifiedTest, AWindowDecodesOnlyItsNewFramesAndFinishDecodesTheLookAhead) {
  auto& recognizer = loadStreaming(unifiedPreset(13, 13));
  std::vector<FrameSymbols> plan(26);
  plan[2] = {5, 0};
  plan[12] = {7, 8};
  plan[13] = {9, 0};
  plan[25] = {40, 0};
  const auto audio = unifiedStreamAudio(plan);
  recognizer.appendSamples(std::span(audio).first(audio.size() - 1));
  recognizer.processBufferedAudio();
  EXPECT_EQ(recognizer.processedChunks(), 0);  // 33,279 samples: no window yet
  recognizer.appendSamples(std::span(audio).last(1));
  recognizer.processBufferedAudio();
  EXPECT_EQ(recognizer.processedChunks(), 1);
  EXPECT_EQ(recognizer.windower().decodedFrames, 13);
  EXPECT_EQ(recognizer.accumulatedTokenIds(), (std::vector<std::int64_t>{5, 7, 8}));
  EXPECT_EQ(recognizer.getPartialTranscript(), "w5 w7 w8");
  // Two tokens on one frame: the first ends where the second starts.
  const auto first = recognizer.consumeTokenTimings();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_DOUBLE_EQ(first[1].startTime, 0.96);
  EXPECT_DOUBLE_EQ(first[1].endTime, 0.96);
  EXPECT_DOUBLE_EQ(first[2].endTime, 1.04);
  EXPECT_EQ(recognizer.finish(), "w5 w7 w8 w9s40");
  EXPECT_EQ(recognizer.windower().decodedFrames, 26);
  EXPECT_EQ(recognizer.processedChunks(), 2);
  const auto words = recognizer.consumeWordTimings();
  ASSERT_EQ(words.size(), 1u);  // the timings of the first window were taken already
  EXPECT_EQ(words[0], (WordTiming{"w9s40", 1.04, 2.08}));
}

TEST_F(StreamingUnifiedTest, FinishAfterResetGivesNothingAndResetStartsANewTimeLine) {
  auto& recognizer = loadStreaming(unifiedPreset(7, 1));
  const auto plan = longPlan(60, 3);
  recognizer.appendSamples(unifiedStreamAudio(plan));
  const std::string text = recognizer.finish();
  EXPECT_EQ(text, expectedUnified(plan).transcript);
  recognizer.reset();
  EXPECT_EQ(recognizer.finish(), "");
  EXPECT_EQ(recognizer.finish(), "");
  EXPECT_EQ(recognizer.processedChunks(), 0);
  EXPECT_TRUE(recognizer.consumeTokenTimings().empty());
  recognizer.reset();
  recognizer.appendSamples(unifiedStreamAudio(plan));
  EXPECT_EQ(recognizer.finish(), text);
  EXPECT_EQ(recognizer.consumeTokenTimings(), expectedUnified(plan).timings);
}

TEST_F(StreamingUnifiedTest, OperationsBeforeLoadingOrAfterCleanupAreRefused) {
  StreamingUnifiedAsrManager recognizer(std::nullopt, unifiedPreset(13, 13));
  recognizer.appendSamples(std::vector<float>(50'000, 0.0f));
  EXPECT_EQ(errorText([&] { recognizer.processBufferedAudio(); }),
            "AsrManager not initialized. Call initialize() first.");
  EXPECT_THROW(recognizer.finish(), ASRError);
  EXPECT_EQ(recognizer.retainedSampleCount(), 50'000u);

  auto& loaded = loadStreaming(unifiedPreset(13, 13));
  loaded.cleanup();
  EXPECT_TRUE(logged(platform::LogLevel::info, "StreamingUnifiedAsrManager resources cleaned up"));
  loaded.appendSamples(std::vector<float>(50'000, 0.0f));
  EXPECT_THROW(loaded.processBufferedAudio(), ASRError);
  loaded.loadModels(modelFolder);
  EXPECT_EQ(loaded.finish(), "");
}

TEST_F(StreamingUnifiedTest, AWindowWhoseDecodingFailsIsSkippedAndItsFramesStayUndecoded) {
  UnifiedScriptOptions options;
  options.checkCount = false;
  options.decoderFailsOn = 12;
  auto& recognizer = loadStreaming(unifiedPreset(13, 13), options);
  const auto plan = longPlan(120, 8);
  const auto audio = unifiedStreamAudio(plan);
  std::int64_t failedFrom = -1, failedTo = -1;
  for (std::size_t at = 0; at < audio.size(); at += 16640) {
    const auto before = recognizer.windower().decodedFrames;
    recognizer.appendSamples(std::span(audio).subspan(at, std::min<std::size_t>(16640, audio.size() - at)));
    try {
      recognizer.processBufferedAudio();
    } catch (const std::exception&) {
      ASSERT_EQ(failedFrom, -1);
      failedFrom = before;
      failedTo = recognizer.windower().decodedFrames;
      // Nothing is retried: the next call moves on.
    }
  }
  ASSERT_GE(failedFrom, 0);
  ASSERT_GT(failedTo, failedFrom);
  auto expectedPlan = plan;
  for (auto f = failedFrom; f < failedTo; ++f) expectedPlan[static_cast<std::size_t>(f)] = {};
  EXPECT_EQ(recognizer.finish(), expectedUnified(expectedPlan).transcript);
  EXPECT_EQ(recognizer.consumeTokenTimings(), expectedUnified(expectedPlan).timings);
}

TEST_F(StreamingUnifiedTest, AWindowWhoseEncoderFailsLeavesItsFramesToTheNextWindow) {
  UnifiedScriptOptions options;
  options.encoderFailsOn = 3;
  auto& recognizer = loadStreaming(unifiedPreset(13, 13), options);
  const auto plan = longPlan(120, 9);
  const auto audio = unifiedStreamAudio(plan);
  int failures = 0;
  for (std::size_t at = 0; at < audio.size(); at += 16640) {
    recognizer.appendSamples(std::span(audio).subspan(at, std::min<std::size_t>(16640, audio.size() - at)));
    try {
      recognizer.processBufferedAudio();
    } catch (const std::exception&) {
      ++failures;
    }
  }
  EXPECT_EQ(failures, 1);
  // The failed window decoded nothing, so the next window's left context still
  // holds its frames: the transcript is whole and no token comes twice.
  EXPECT_EQ(recognizer.finish(), expectedUnified(plan).transcript);
  EXPECT_EQ(recognizer.consumeTokenTimings(), expectedUnified(plan).timings);
}

TEST_F(StreamingUnifiedTest, AMissingEncoderOutputFailsTheWindow) {
  UnifiedScriptOptions options;
  options.omitEncoderOutput = "encoder_length";
  auto& recognizer = loadStreaming(unifiedPreset(2, 2), options);
  recognizer.appendSamples(std::vector<float>(6000, 0.0f));
  EXPECT_EQ(errorText([&] { recognizer.processBufferedAudio(); }),
            "ASR processing failed: Unified encoder failed to produce output");
  EXPECT_EQ(recognizer.processedChunks(), 0);
  EXPECT_EQ(recognizer.windower().consumedSamples, 5120);
}

TEST_F(StreamingUnifiedTest, AudioAppendedFromAnotherThreadWhileAWindowIsEncodedIsKept) {
  const auto plan = longPlan(80, 4);
  const auto audio = unifiedStreamAudio(plan);
  // The encoder waits for another thread that appends the rest of the
  // stream: appending takes only the state lock, never held while encoding.
  StreamingUnifiedAsrManager* target = nullptr;
  bool appended = false;
  UnifiedScriptOptions options;
  options.onEncode = [&] {
    if (appended || !target) return;
    appended = true;
    std::thread([&] { target->appendSamples(std::span(audio).subspan(40000)); }).join();
  };
  auto& recognizer = loadStreaming(unifiedPreset(13, 13), options);
  target = &recognizer;
  recognizer.appendSamples(std::span(audio).first(40000));
  recognizer.processBufferedAudio();
  ASSERT_TRUE(appended);
  EXPECT_EQ(recognizer.finish(), expectedUnified(plan).transcript);
}

}  // namespace
