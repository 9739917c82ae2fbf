// The offline Unified recognizer on scripted models: the window layout of a
// clip, global frame times, seams of a long clip merged to exactly the
// planned tokens, timings clipped to the clip, the streaming facade, failures
// and rescoring of the finished transcript.

#include "tests/TessaroAudio/ASR/Parakeet/Unified/UnifiedRecognizerFixture.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/TessaroAudio/ASR/Parakeet/Unified/FakeVocabularyBooster.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace tessaro::test;
using tolvane::test::errorText;

namespace {

// The fixture provides the scripted model set `set` and the loaders used below.
class UnifiedOfflineTest : public UnifiedRecognizerTest {};

TEST_F(UnifiedOfflineTest, AnEmptyClipGivesNoTextAndNoTimings) {
  auto& recognizer = loadOffline();
  EXPECT_EQ(recognizer.transcribe(std::vector<float>{}), "");
  EXPECT_EQ(recognizer.transcribeWithTimings(std::vector<float>{}), (UnifiedAsrManager::TranscriptionWithTimings{}));
  // An empty clip never reaches the encoder.
  EXPECT_EQ(set.encoder->predictionCount(), 0);
}

TEST_F(UnifiedOfflineTest, ATenSecondClipIsOneWindowFromFrameZero) {
  UnifiedScriptOptions options;
  options.recordEncoderInputs = true;
  auto& recognizer = loadOffline(options);
  std::vector<FrameSymbols> plan(125);
  // {5, 6} on frame 1 emits two tokens on one frame, while {3, 0} and {8, 0} emit one each.
  plan[0] = {3, 0};
  plan[1] = {5, 6};
  plan[124] = {8, 0};
  // 125 frames × 1280 samples are 160000 samples, 10 s, which fits in one window starting at frame
  // 0.
  const auto result = recognizer.transcribeWithTimings(unifiedStreamAudio(plan));
  EXPECT_EQ(result.text, "w3 w5 w6 w8");
  EXPECT_EQ(result.tokenTimings, expectedUnified(plan).timings);
  EXPECT_DOUBLE_EQ(result.tokenTimings[0].startTime, 0.0);
  // Frame 124 × 0.08 s gives 9.92 s.
  EXPECT_DOUBLE_EQ(result.tokenTimings[3].startTime, 9.92);
  ASSERT_EQ(set.encoder->predictionCount(), 1);
  const auto call = set.encoder->calls().at(0);
  // The mel input is padded to the full 15 s window of 240000 / 160 + 1 = 1501 frames, while
  // mel_length counts only the 160000 / 160 = 1000 frames of real audio.
  EXPECT_EQ(call.inputs.multiArray("mel")->shape(), (std::vector<std::int64_t>{1, 128, 1501}));
  EXPECT_EQ(call.inputs.multiArray("mel_length")->value(0), 1000);
}

TEST_F(UnifiedOfflineTest, ASixteenSecondClipHasTwoOverlappingWindows) {
  UnifiedScriptOptions options;
  options.recordEncoderInputs = true;
  auto& recognizer = loadOffline(options);
  // 16 s are 256000 samples; the stride is 239360 − 32000 = 207360, so the second window starts 2
  // s before the first one ends.
  EXPECT_EQ(recognizer.layout().chunkStarts(256000), (std::vector<std::int64_t>{0, 207360}));
  std::vector<FrameSymbols> plan(200);
  plan[150] = {11, 0};
  // Frame 170 starts at sample 217600, inside both windows, yet the merged text holds w12 and w13
  // once.
  plan[170] = {12, 13};  // in both windows
  plan[190] = {14, 0};   // past the first window's 187 frames
  const auto result = recognizer.transcribeWithTimings(unifiedStreamAudio(plan));
  EXPECT_EQ(result.text, "w11 w12 w13 w14");
  EXPECT_EQ(result.tokenTimings, expectedUnified(plan).timings);
  ASSERT_EQ(set.encoder->predictionCount(), 2);
  // The first window's 239360 samples give 1496 mel frames; the second holds the 48640 samples
  // left, giving 304.
  EXPECT_EQ(set.encoder->calls().at(0).inputs.multiArray("mel_length")->value(0), 239360 / 160);
  EXPECT_EQ(set.encoder->calls().at(1).inputs.multiArray("mel_length")->value(0), (256000 - 207360) / 160);
}

TEST_F(UnifiedOfflineTest, ALongClipMergesToThePlannedTokensAcrossEverySeam) {
  auto& recognizer = loadOffline();
  const auto plan = randomUnifiedFrames(2250, 21);  // three minutes
  const auto expected = expectedUnified(plan);
  const auto result = recognizer.transcribeWithTimings(unifiedStreamAudio(plan));
  // 2250 frames are 2880000 samples, and a start k × 207360 is taken while it plus 32000 stays
  // below that total: k = 0..13, fourteen windows.
  EXPECT_EQ(set.encoder->predictionCount(), 14);
  EXPECT_EQ(result.text, expected.transcript);
  EXPECT_EQ(result.tokenTimings, expected.timings);
  EXPECT_EQ(recognizer.transcribe(unifiedStreamAudio(plan)), expected.transcript);
}

TEST(UnifiedTokenTimingsTest, TimingsSkipUnknownIdsCutOverlapsAndClipTheLastEnd) {
  const std::unordered_map<std::int64_t, std::string> vocabulary{{4, "\u2581a"}, {6, "b"}, {7, "\u2581c\u2581d"}};
  const ChunkTranscript tokens{{4, 10, 0.5f, 0}, {99, 11, 0.1f, 0}, {6, 10, 0.25f, 0}, {7, 12, 1.0f, 0}};
  // A token starts at frame × 0.08 s, so frames 10, 10 and 12 give 0.8, 0.8 and 0.96 s; id 99 is
  // not in the vocabulary and is dropped, and each U+2581 becomes a space.
  const auto timings = UnifiedAsrManager::tokenTimings(tokens, 0.08, vocabulary, 0.99);
  ASSERT_EQ(timings.size(), 3u);
  // " a" ends where the next kept token starts, 0.8, instead of 0.88, so that timings never
  // overlap.
  EXPECT_EQ(timings[0], (TokenTiming{" a", 4, 0.8, 0.8, 0.5f}));
  // "b" keeps its full 0.08 s because the next token starts later, at 0.96.
  EXPECT_EQ(timings[1], (TokenTiming{"b", 6, 0.8, 0.8 + 0.08, 0.25f}));
  // The last token would end at 1.04 and is clipped to the clip end 0.99.
  EXPECT_EQ(timings[2], (TokenTiming{" c d", 7, 0.96, 0.99, 1.0f}));
  // A clip that ends before the last token starts: the end stays at the start.
  EXPECT_DOUBLE_EQ(UnifiedAsrManager::tokenTimings(tokens, 0.08, vocabulary, 0.9).back().endTime, 0.96);
  // Without a clip end, the last token keeps its full 0.08 s.
  EXPECT_DOUBLE_EQ(UnifiedAsrManager::tokenTimings(tokens, 0.08, vocabulary, std::nullopt).back().endTime, 0.96 + 0.08);
  EXPECT_TRUE(UnifiedAsrManager::tokenTimings({}, 0.08, vocabulary, 0.5).empty());
}

TEST_F(UnifiedOfflineTest, TheStreamingFacadeTranscribesOnlyInFinish) {
  auto& recognizer = loadOffline();
  std::vector<std::string> partials;
  recognizer.setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
  // Finishing with no audio still reports an empty partial through the callback.
  EXPECT_EQ(recognizer.finish(), "");
  EXPECT_EQ(partials, std::vector<std::string>{""});
  std::vector<FrameSymbols> plan(30);
  plan[4] = {9, 0};
  recognizer.appendSamples(unifiedStreamAudio(plan));
  recognizer.processBufferedAudio();
  // The offline facade only buffers audio; processBufferedAudio runs no prediction.
  EXPECT_EQ(recognizer.getPartialTranscript(), "");
  EXPECT_EQ(set.encoder->predictionCount(), 0);
  EXPECT_EQ(recognizer.finish(), "w9");
  EXPECT_EQ(recognizer.getPartialTranscript(), "w9");
  // A successful finish consumes the buffered audio.
  EXPECT_EQ(recognizer.bufferedSampleCount(), 0u);
  EXPECT_EQ(partials.back(), "w9");
  recognizer.reset();
  EXPECT_EQ(recognizer.getPartialTranscript(), "");
  EXPECT_EQ(recognizer.displayName(), "Parakeet Unified 0.6B (offline 15s batch)");
}

TEST_F(UnifiedOfflineTest, AFailingWindowFailsTheWholeClipAndFinishKeepsTheAudio) {
  UnifiedScriptOptions options;
  options.encoderFailsOn = 2;
  auto& recognizer = loadOffline(options);
  const auto audio = unifiedStreamAudio(randomUnifiedFrames(250, 2));
  recognizer.appendSamples(audio);
  // 250 frames are 320000 samples, two windows; with encoderFailsOn = 2 one window fails, and the
  // whole clip fails with no partial text.
  EXPECT_ANY_THROW(recognizer.finish());
  // The failed finish keeps every buffered sample, so a second finish can transcribe the same
  // audio.
  EXPECT_EQ(recognizer.bufferedSampleCount(), audio.size());
  EXPECT_EQ(recognizer.getPartialTranscript(), "");
  // The plan is built again from the same arguments to get the expected transcript.
  EXPECT_EQ(recognizer.finish(), expectedUnified(randomUnifiedFrames(250, 2)).transcript);

  UnifiedAsrManager unloaded;
  // A manager that was never initialised refuses to transcribe with this message.
  EXPECT_EQ(errorText([&] { unloaded.transcribe(audio); }), "AsrManager not initialized. Call initialize() first.");
}

TEST_F(UnifiedOfflineTest, ABoosterRescoresTheFinishedTranscriptOverTheWholeClip) {
  auto& recognizer = loadOffline();
  std::vector<FrameSymbols> plan(40);
  plan[5] = {21, 0};
  plan[9] = {22, 0};
  const auto audio = unifiedStreamAudio(plan);
  // This booster sees the finished text with no leading space, so it matches "w21 w22" exactly.
  auto booster = std::make_shared<FakeVocabularyBooster>([](const std::string& text) {
    return text == "w21 w22" ? std::optional<std::string>("Aurora") : std::nullopt;
  });
  recognizer.configureVocabularyBooster(booster);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Vocabulary boosting configured with 3 terms"));
  EXPECT_EQ(recognizer.transcribe(audio), "Aurora");
  const auto result = recognizer.transcribeWithTimings(audio);
  EXPECT_EQ(result.text, "Aurora");
  // The text is replaced, but the timings are still those of the decoded tokens.
  EXPECT_EQ(result.tokenTimings, expectedUnified(plan).timings);  // the decoded tokens
  const auto calls = booster->calls();
  // transcribe and transcribeWithTimings each ask the booster once, always with the whole clip's
  // audio and timings.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].timings, expectedUnified(plan).timings);
  EXPECT_EQ(calls[0].audio, audio);

  // A booster that declines keeps the decoded text.
  recognizer.configureVocabularyBooster(std::make_shared<FakeVocabularyBooster>([](const std::string&) {
    return std::nullopt;
  }));
  EXPECT_EQ(recognizer.transcribe(audio), "w21 w22");
}

}  // namespace
