// Custom-vocabulary segments of the streaming Unified recognizer with a fake
// booster: where a segment is cut, when one is due, which audio and timings
// the booster sees, how rescored segments are joined, and what audio is kept.

#include "tests/TessaroAudio/ASR/Parakeet/Unified/UnifiedRecognizerFixture.h"

#include "tests/TessaroAudio/ASR/Parakeet/Unified/FakeVocabularyBooster.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

using Manager = StreamingUnifiedAsrManager;

// Every token built here has id 1, lasts 0.08 s from its start and has confidence 0.5; a token
// whose text begins with a space starts a word in the cut tests below.
TokenTiming timing(std::string token, double start) { return {std::move(token), 1, start, start + 0.08, 0.5f}; }

TEST(UnifiedVocabularySegmentTest, ASegmentEndsBeforeTheLastWordStart) {
  const std::vector<TokenTiming> cat{timing(" the", 0), timing(" cat", 1), timing("s", 2), timing(" sat", 3)};
  // Not at the end, the segment stops before index 3, where " sat" begins, so that word stays
  // open; with the second argument true the whole list of four is taken.
  EXPECT_EQ(Manager::vocabSegmentCut(cat, false), 3u);
  EXPECT_EQ(Manager::vocabSegmentCut(cat, true), 4u);
  // Neither token begins with a space, so there is no word start to cut before.
  EXPECT_EQ(Manager::vocabSegmentCut({timing("s", 0), timing("at", 1)}, false), std::nullopt);
  // The only word start is index 0, and cutting there would leave an empty segment, so there is no
  // cut.
  EXPECT_EQ(Manager::vocabSegmentCut({timing(" a", 0), timing("b", 1)}, false), std::nullopt);
  // The empty token at index 1 does not start a word; the last word start is " b" at index 2.
  EXPECT_EQ(Manager::vocabSegmentCut({timing(" a", 0), timing("", 1), timing(" b", 2), timing("c", 3)}, false), 2u);
  // An empty list has no cut even when the second argument is true.
  EXPECT_EQ(Manager::vocabSegmentCut({}, true), std::nullopt);
}

TEST(UnifiedVocabularySegmentTest, LocalTimingsStartAtTheSegmentAndLeaveOutEarlierTokens) {
  // " b" runs from 2.96 to 3.04 and so straddles 3.0, which shows that a token is kept or dropped
  // by its start and not by its end.
  const std::vector<TokenTiming> timings{timing(" a", 2.0), {" b", 2, 2.96, 3.04, 0.25f}, timing("c", 3.5)};
  // From a segment start of 3.0, only "c" at 3.5 remains and moves to 0.5–0.58.
  const auto local = Manager::segmentLocalTimings(timings, 3.0);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].token, "c");
  EXPECT_DOUBLE_EQ(local[0].startTime, 0.5);
  EXPECT_DOUBLE_EQ(local[0].endTime, 0.58);
  // From 2.0, all three tokens stay and are shifted by 2.0, while token, id and confidence are
  // kept as they were.
  const auto shifted = Manager::segmentLocalTimings(timings, 2.0);
  ASSERT_EQ(shifted.size(), 3u);
  EXPECT_EQ(shifted[1], (TokenTiming{" b", 2, 0.96, 3.04 - 2.0, 0.25f}));
}

// The fixture's booster wraps each segment's text as R(...), so an expected transcript shows which
// words went through rescoring and where segments were joined.
class StreamingUnifiedVocabularyTest : public UnifiedRecognizerTest {
protected:
  // Answers "R(" + the text without its outer spaces + ")".
  std::shared_ptr<FakeVocabularyBooster> booster = std::make_shared<FakeVocabularyBooster>([](const std::string& text) {
    return std::optional<std::string>("R(" + Tokenizer::finishText(text) + ")");
  });

  // Builds `frames` value-initialised frames and sets the first symbol of each listed frame; in
  // these tests id n decodes as the word wn.
  static std::vector<FrameSymbols> plan(std::size_t frames, const std::vector<std::pair<std::size_t, int>>& tokens) {
    std::vector<FrameSymbols> result(frames);
    for (const auto& [frame, id] : tokens) result[frame].first = id;
    return result;
  }
};

TEST_F(StreamingUnifiedVocabularyTest, FifteenSecondsCloseASegmentAndFinishRescoresTheRest) {
  auto& recognizer = loadStreaming(unifiedPreset(13, 13));
  recognizer.configureVocabularyBooster(booster);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Vocabulary boosting configured with 3 terms"));
  std::vector<std::string> partials;
  recognizer.setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
  // 250 frames of 1280 samples are 20 s at 16 kHz; the six words start at 0.8, 4.0, 8.0, 12.0,
  // 16.0 and 19.2 s.
  const auto audio = unifiedStreamAudio(plan(250, {{10, 1}, {50, 2}, {100, 3}, {150, 4}, {200, 5}, {240, 6}}));
  recognizer.appendSamples(audio);
  recognizer.processBufferedAudio();
  // Tokens up to frame 200 are decoded; the segment ends before the last
  // word start, which stays pending with one second of audio before it.
  EXPECT_EQ(recognizer.getPartialTranscript(), "R(w1 w2 w3 w4) w5");
  EXPECT_EQ(partials.back(), "R(w1 w2 w3 w4) w5");
  // 240000 samples are 15 s, one second before w5 starts at 16.0 s; the kept vocabulary audio
  // begins there and runs to the end of what was appended.
  EXPECT_EQ(recognizer.vocabAudioGlobalStart(), 240000);
  EXPECT_EQ(recognizer.vocabAudioCount(), audio.size() - 240000);
  ASSERT_EQ(booster->calls().size(), 1u);
  auto first = booster->calls()[0];
  // The first segment starts at sample 0, so its timings equal the global ones: w2 at frame 50 is
  // 50 × 0.08 = 4.0 s.
  EXPECT_EQ(first.text, " w1 w2 w3 w4");
  EXPECT_EQ(first.audio, audio);
  ASSERT_EQ(first.timings.size(), 4u);
  EXPECT_DOUBLE_EQ(first.timings[1].startTime, 4.0);

  // finish rescores the pending words as a second segment and joins it to the first with one
  // space.
  EXPECT_EQ(recognizer.finish(), "R(w1 w2 w3 w4) R(w5 w6)");
  ASSERT_EQ(booster->calls().size(), 2u);
  const auto second = booster->calls()[1];
  EXPECT_EQ(second.text, " w5 w6");
  EXPECT_EQ(second.audio, std::vector<float>(audio.begin() + 240000, audio.end()));
  ASSERT_EQ(second.timings.size(), 2u);
  // w5 at 16.0 s minus the segment start of 15.0 s gives 1.0 s.
  EXPECT_DOUBLE_EQ(second.timings[0].startTime, 1.0);  // pre-roll
  // w6 at 19.2 s minus 15.0 s is 4.2 s; the tolerance covers the inexact double subtraction.
  EXPECT_NEAR(second.timings[1].startTime, 4.2, 1e-9);
  // After finish, no vocabulary audio is kept.
  EXPECT_EQ(recognizer.vocabAudioCount(), 0u);
  // The timings still describe the decoded tokens.
  EXPECT_EQ(recognizer.consumeTokenTimings().size(), 6u);
}

TEST_F(StreamingUnifiedVocabularyTest, LessThanFifteenSecondsWaitForFinish) {
  auto& recognizer = loadStreaming(unifiedPreset(7, 7));
  recognizer.configureVocabularyBooster(booster);
  const auto audio = unifiedStreamAudio(plan(200, {{10, 1}, {60, 2}, {120, 3}, {170, 4}}));
  // 238400 samples are 14.9 s, just short of the 15 s that make a segment due, so the booster is
  // not asked until finish.
  recognizer.appendSamples(std::span(audio).first(238400));  // 14.9 s
  recognizer.processBufferedAudio();
  EXPECT_TRUE(booster->calls().empty());
  EXPECT_EQ(recognizer.getPartialTranscript(), "w1 w2 w3 w4");
  EXPECT_EQ(recognizer.finish(), "R(w1 w2 w3 w4)");
  ASSERT_EQ(booster->calls().size(), 1u);
  EXPECT_EQ(booster->calls()[0].audio.size(), 238400u);
}

TEST_F(StreamingUnifiedVocabularyTest, TextBeforeTheVocabularyStaysAndTokensOlderThanItsAudioAreNotRescored) {
  auto& recognizer = loadStreaming(unifiedPreset(13, 13));
  const auto audio = unifiedStreamAudio(plan(120, {{5, 1}, {20, 2}, {60, 3}, {100, 4}}));
  recognizer.appendSamples(std::span(audio).first(48000));
  recognizer.processBufferedAudio();
  // After 3 s of audio, only w1 (frame 5, 0.4 s) is in the partial.
  EXPECT_EQ(recognizer.getPartialTranscript(), "w1");
  recognizer.configureVocabularyBooster(booster);
  // Configuring the booster starts its audio at the 48000 samples already seen, which is 3 s.
  EXPECT_EQ(recognizer.vocabAudioGlobalStart(), 48000);
  recognizer.appendSamples(std::span(audio).subspan(48000));
  // The token at 1.6 s was heard before the vocabulary's audio begins: the
  // segment holding it cannot be checked against its audio.
  EXPECT_EQ(recognizer.finish(), "w1 w2 w3 w4");
  EXPECT_TRUE(booster->calls().empty());

  // A declining booster leaves a segment as decoded as well.
  auto declining = std::make_shared<FakeVocabularyBooster>([](const std::string&) { return std::nullopt; });
  // After reset and the whole clip, the booster is asked once; its nullopt answer leaves the
  // decoded words in place.
  recognizer.configureVocabularyBooster(declining);
  recognizer.reset();
  recognizer.appendSamples(audio);
  EXPECT_EQ(recognizer.finish(), "w1 w2 w3 w4");
  EXPECT_EQ(declining->calls().size(), 1u);
}

TEST_F(StreamingUnifiedVocabularyTest, SilenceKeepsNoMoreThanOneWindowOfVocabularyAudio) {
  auto& recognizer = loadStreaming(unifiedPreset(13, 13));
  recognizer.configureVocabularyBooster(booster);
  recognizer.appendSamples(unifiedStreamAudio(plan(300, {})));
  recognizer.processBufferedAudio();
  // With no words, no segment is ever cut, but the kept audio is trimmed to the last window: of
  // 300 × 1280 = 384000 samples, 122880 remain for the 13/13 preset.
  EXPECT_EQ(recognizer.vocabAudioCount(), static_cast<std::size_t>(recognizer.config().windowSamples()));
  EXPECT_EQ(recognizer.vocabAudioGlobalStart(), 300 * 1280 - recognizer.config().windowSamples());
  // Silence gives empty text and no booster call, even after finish.
  EXPECT_EQ(recognizer.finish(), "");
  EXPECT_TRUE(booster->calls().empty());
}

}  // namespace
