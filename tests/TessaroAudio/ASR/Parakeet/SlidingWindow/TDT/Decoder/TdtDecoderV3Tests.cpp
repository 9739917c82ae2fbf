#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedTdtModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tessaro;
using tessaro::test::JointAnswer;
using tessaro::test::TdtScript;

constexpr int64_t kHidden = 8;
constexpr int64_t kBlank = 8192;

ASRConfig configWith(TdtConfig tdt = {}) { return ASRConfig(16000, std::move(tdt), kHidden); }

class TdtDecoding : public testing::Test {
protected:
  // Builds the models for the script as it stands.
  test::ScriptedTdtModels models() {
    return test::makeScriptedTdtModels(testing::UnitTest::GetInstance()->current_test_info()->name(),
                                       std::make_shared<TdtScript>(script));
  }

  TdtHypothesis decode(const TdtDecodeWindow& window, TdtDecoderState& state, TdtConfig tdt = {}) {
    auto m = models();
    TdtDecoderV3 decoder(AppLogger("TDT"), configWith(std::move(tdt)));
    return decoder.decodeWithTimings(window, *m.decoder, *m.joint, state);
  }

  TdtDecodeWindow window(int64_t frames, bool last = false, int64_t offset = 0) {
    TdtDecodeWindow w(test::frameNumberedEncoderOutput(frames, kHidden), frames, frames);
    w.isLastChunk = last;
    w.globalFrameOffset = offset;
    return w;
  }

  TdtScript script;
};

// Element 0 of the hidden array counts the decoder steps.
double decoderSteps(const TdtDecoderState& state) { return state.hiddenState.value(0); }

TEST_F(TdtDecoding, ReproducesTheScriptedTokensFramesAndDurations) {
  script.at(2, {10, 1, 0.8f});
  script.at(3, {11, 2, 0.7f});
  script.at(5, {12, 0, 0.6f});         // stays on frame 5…
  script.at(5, {13, 1, 0.5f}, 12);     // …and emits again after 12
  TdtDecoderState state(2);
  const auto result = decode(window(20, false, 100), state);

  EXPECT_EQ(result.ySequence, (std::vector<int64_t>{10, 11, 12, 13}));
  EXPECT_EQ(result.timestamps, (std::vector<int64_t>{102, 103, 105, 105}));
  EXPECT_EQ(result.tokenDurations, (std::vector<int64_t>{1, 2, 0, 1}));
  EXPECT_EQ(result.tokenConfidences, (std::vector<float>{0.8f, 0.7f, 0.6f, 0.5f}));
  EXPECT_FLOAT_EQ(result.score, 0.8f + 0.7f + 0.6f + 0.5f);
  EXPECT_EQ(result.lastToken, 13);
  EXPECT_EQ(state.lastToken, 13);
  EXPECT_EQ(state.timeJump, 0);  // blanks ran to the end of the window
  // Priming with the blank plus one step per accepted token.
  EXPECT_EQ(decoderSteps(state), 5);
  EXPECT_FALSE(state.predictorOutput.has_value());
}

TEST_F(TdtDecoding, ReadsEncoderOutputsInEitherLayout) {
  script.at(4, {10});
  TdtDecoderState state(1);
  auto w = window(12);
  w.encoderOutput = test::frameNumberedEncoderOutput(12, kHidden, true);
  EXPECT_EQ(decode(w, state).timestamps, (std::vector<int64_t>{4}));
}

TEST_F(TdtDecoding, StartFrameComesFromTheCarriedAdvance) {
  struct Case {
    std::optional<int64_t> timeJump;
    int64_t adjustment;
    std::optional<int64_t> override;
    int64_t expectedStart;
  };
  const Case cases[] = {
      {std::nullopt, 0, std::nullopt, 0}, {std::nullopt, 3, std::nullopt, 3}, {0, 0, std::nullopt, 25},
      {-3, 2, std::nullopt, 0},           {4, 2, std::nullopt, 6},           {0, 0, 7, 7},
  };
  for (const auto& c : cases) {
    // A token on every frame reveals the first frame decoded.
    script.table.clear();
    for (int64_t f = 0; f < 40; ++f) script.at(f, {f + 1, 1});
    TdtDecoderState state(2);
    state.lastToken = 1;  // not a fresh stream
    state.timeJump = c.timeJump;
    auto w = window(40);
    w.contextFrameAdjustment = c.adjustment;
    w.initialTimeIndexOverride = c.override;
    const auto result = decode(w, state);
    ASSERT_FALSE(result.timestamps.empty());
    EXPECT_EQ(result.timestamps.front(), c.expectedStart);
  }
}

TEST_F(TdtDecoding, ShortOrExhaustedWindowsReturnNothingAndKeepTheState) {
  for (int64_t length : {0, 1}) {
    TdtDecoderState state(2);
    state.timeJump = 7;
    auto w = window(10);
    w.encoderSequenceLength = length;
    const auto result = decode(w, state);
    EXPECT_TRUE(result.ySequence.empty());
    EXPECT_EQ(state.timeJump, 7);
  }
  TdtDecoderState state(2);
  state.timeJump = 20;  // starts past the window
  state.lastToken = 5;
  const auto result = decode(window(10), state);
  EXPECT_TRUE(result.ySequence.empty());
  EXPECT_EQ(state.timeJump, 20);
  EXPECT_EQ(decoderSteps(state), 0);
}

TEST_F(TdtDecoding, ZeroDurationsFollowTheSymbolsPerFrameRules) {
  // A blank with duration 0 still advances; two zero-duration tokens on one
  // frame: the second is given duration 1.
  script.at(1, {kBlank, 0});
  script.at(2, {10, 0});
  script.at(2, {11, 0}, 10);
  TdtDecoderState state(2);
  auto result = decode(window(8), state);
  EXPECT_EQ(result.ySequence, (std::vector<int64_t>{10, 11}));
  EXPECT_EQ(result.timestamps, (std::vector<int64_t>{2, 2}));
  EXPECT_EQ(result.tokenDurations, (std::vector<int64_t>{0, 1}));

  // One symbol per step: every token forces one extra frame of advance.
  script.table.clear();
  script.at(2, {10, 1});
  script.at(5, {11, 1});
  TdtConfig single;
  single.maxSymbolsPerStep = 1;
  TdtDecoderState fresh(2);
  result = decode(window(10), fresh, single);
  EXPECT_EQ(result.timestamps, (std::vector<int64_t>{2, 5}));  // 2 → 4 (forced) → blank to 5
  EXPECT_EQ(fresh.timeJump, 0);
}

TEST_F(TdtDecoding, TokenAtTheLastFrameIsDroppedByTheMainLoop) {
  script.at(9, {10, 1});
  TdtDecoderState state(2);
  const auto result = decode(window(10), state);
  EXPECT_TRUE(result.ySequence.empty());
  EXPECT_EQ(state.timeJump, 0);
}

TEST_F(TdtDecoding, TokenBudgetEndsTheCallWithANegativeAdvance) {
  for (int64_t f = 0; f < 30; ++f) script.at(f, {100 + f, 1});
  TdtConfig budget;
  budget.maxTokensPerChunk = 2;
  TdtDecoderState state(2);
  const auto result = decode(window(30), state, budget);
  EXPECT_EQ(result.ySequence, (std::vector<int64_t>{100, 101}));
  EXPECT_EQ(state.timeJump, 3 - 30);  // the third token would have moved to frame 3
  EXPECT_EQ(state.lastToken, 101);
}

TEST_F(TdtDecoding, TokensBeforeTheEmissionFrameAreDecodedButNotEmitted) {
  script.at(2, {10, 1});
  script.at(6, {11, 1});
  TdtDecoderState state(2);
  auto w = window(12, false, 100);
  w.emitTokensAfterGlobalFrame = 104;
  const auto result = decode(w, state);
  EXPECT_EQ(result.ySequence, (std::vector<int64_t>{11}));
  EXPECT_EQ(result.timestamps, (std::vector<int64_t>{106}));
  EXPECT_EQ(decoderSteps(state), 3);  // priming, 10 and 11 all reached the network
}

TEST_F(TdtDecoding, LastChunkFlushLooksAgainAtTheFinalFramesAndCarriesNothing) {
  // The main loop drops the token at the last frame; the flush finds it.
  script.at(9, {10, 1}, kBlank);
  TdtDecoderState state(2);
  const auto result = decode(window(10, true), state);
  EXPECT_EQ(result.ySequence, (std::vector<int64_t>{10}));
  EXPECT_EQ(result.timestamps, (std::vector<int64_t>{9}));
  EXPECT_FALSE(state.timeJump.has_value());
  EXPECT_FALSE(state.predictorOutput.has_value());
  EXPECT_EQ(state.lastToken, 10);
}

TEST_F(TdtDecoding, FlushRotatesOverTheFinalFrames) {
  // The main loop jumps from frame 7 over frame 8; the flush reads frames 9,
  // 9, 8, 9, 9, 8, … and finds at frame 8, on its third look, the token that
  // follows the blank there. It is timed at the flush position, the last frame.
  script.at(7, {kBlank, 2});
  script.at(8, {10, 1}, kBlank);
  auto m = models();
  TdtDecoderV3 decoder(AppLogger("TDT"), configWith());
  TdtDecoderState state(2);
  const auto before = m.jointScript->predictionCount();
  const auto result = decoder.decodeWithTimings(window(10, true, 100), *m.decoder, *m.joint, state);
  EXPECT_EQ(result.ySequence, (std::vector<int64_t>{10}));
  EXPECT_EQ(result.timestamps, (std::vector<int64_t>{109}));
  EXPECT_EQ(result.tokenDurations, (std::vector<int64_t>{1}));
  // Frames 0 to 7 and 9 in the main loop; in the flush two blanks, the token,
  // then five blanks in a row.
  EXPECT_EQ(m.jointScript->predictionCount() - before, 9 + 8);
}

TEST_F(TdtDecoding, FlushStopsAfterTheBlankLimit) {
  TdtDecoderState state(2);
  auto m = models();
  TdtDecoderV3 decoder(AppLogger("TDT"), configWith());
  const auto before = m.jointScript->predictionCount();
  decoder.decodeWithTimings(window(4, true), *m.decoder, *m.joint, state);
  // Three main-loop decisions (frames 0 to 3 are blanks of duration 1, the
  // last one at frame 3), then five flush blanks.
  EXPECT_EQ(m.jointScript->predictionCount() - before, 4 + 5);
}

TEST_F(TdtDecoding, PunctuationAsLastTokenLeavesNoCachedProjection) {
  script.at(2, {7883, 1});
  TdtDecoderState state(2);
  state.lastToken = 5;
  state.predictorOutput = platform::ml::MultiArray({1, 640, 1}, platform::ml::DataType::float32);
  decode(window(10), state);
  EXPECT_EQ(state.lastToken, 7883);
  EXPECT_FALSE(state.predictorOutput.has_value());
}

TEST_F(TdtDecoding, UncachedLastTokenIsFedAgainOnEveryPass) {
  // After a call that primed, the state has a last token but no projection:
  // each pass runs the network on that token until a new token is accepted.
  script.at(3, {10, 1});
  TdtDecoderState state(2);
  state.lastToken = 42;
  decode(window(10), state);
  // Passes at frames 0 (blank run to 3 does not feed again) and the accepted 10.
  EXPECT_EQ(decoderSteps(state), 2);
}

TEST_F(TdtDecoding, LanguageHintKeepsTokensInTheLanguagesScript) {
  const TokenVocabulary vocabulary{{10, "\xE2\x96\x81the"}, {11, "\xE2\x96\x81\xD0\xB8"}, {12, "x"}};  // "▁the", "▁и"
  script.withTopK = true;
  script.at(2, {10, 1, 0.9f, {10, 12, 11}, {5.0f, 4.0f, 3.0f}});
  TdtDecoderState state(2);
  auto w = window(8);
  w.language = Language::russian;
  w.vocabulary = &vocabulary;
  auto result = decode(w, state);
  ASSERT_EQ(result.ySequence, (std::vector<int64_t>{11}));
  // The candidate's softmax share of the three logits.
  const float expected = std::exp(3.0f - 5.0f) / (1.0f + std::exp(-1.0f) + std::exp(-2.0f));
  EXPECT_NEAR(result.tokenConfidences[0], expected, 1e-6);

  // Without a hint the decision stands.
  TdtDecoderState other(2);
  w.language.reset();
  EXPECT_EQ(decode(w, other).ySequence, (std::vector<int64_t>{10}));
}

TEST_F(TdtDecoding, FrenchReplacesBlocklistedEnglishTokens) {
  const TokenVocabulary vocabulary{{506, "\xE2\x96\x81the"}, {1502, "\xE2\x96\x81" "and"}, {42, "\xE2\x96\x81le"}};
  script.withTopK = true;
  script.at(2, {506, 1, 0.9f, {506, kBlank, 1502, 42}, {4.0f, 3.0f, 2.0f, 1.0f}});
  for (auto [language, expected] : {std::pair{Language::french, int64_t{42}}, std::pair{Language::english, int64_t{506}},
                                    std::pair{Language::german, int64_t{506}}}) {
    TdtDecoderState state(2);
    auto w = window(8);
    w.language = language;
    w.vocabulary = &vocabulary;
    EXPECT_EQ(decode(w, state).ySequence, (std::vector<int64_t>{expected}));
  }
}

TEST_F(TdtDecoding, MalformedOutputsFailWithTheirMessages) {
  auto expectMessage = [&](const std::function<void()>& run, const std::string& message) {
    try {
      run();
      ADD_FAILURE() << "expected: " << message;
    } catch (const ASRError& error) {
      EXPECT_EQ(std::string(error.what()), "ASR processing failed: " + message);
    }
  };
  script.omitDecoderOutput = true;
  expectMessage([&] {
    TdtDecoderState state(2);
    decode(window(8), state);
  }, "Invalid decoder output");

  script.omitDecoderOutput = false;
  script.at(4, {10, 7});  // the carried advance starts the window at frame 4
  expectMessage([&] {
    TdtDecoderState state(2);
    state.lastToken = 3;
    state.timeJump = 4;
    decode(window(8), state);
    ADD_FAILURE() << "unreachable";
  }, "Duration bin index out of range: 7");
}

TEST_F(TdtDecoding, ThrownCallKeepsTheCarriedTokenAndAdvance) {
  script.at(1, {10, 9});
  TdtDecoderState state(2);
  state.lastToken = 3;
  state.timeJump = -1;
  auto w = window(8);
  w.contextFrameAdjustment = 2;  // starts at frame 1
  EXPECT_THROW(decode(w, state), ASRError);
  EXPECT_EQ(state.lastToken, 3);
  EXPECT_EQ(state.timeJump, -1);
}

TEST_F(TdtDecoding, CancellationStopsTheLoop) {
  TdtDecoderState state(2);
  platform::CancellationSource source;
  source.cancel();
  auto m = models();
  TdtDecoderV3 decoder(AppLogger("TDT"), configWith());
  EXPECT_THROW(decoder.decodeWithTimings(window(8), *m.decoder, *m.joint, state, source.token()),
               platform::CancellationError);
}

TEST_F(TdtDecoding, ConsecutiveWindowsDecodeAsOneStream) {
  // Window 1 ends with a blank whose duration runs 2 frames past its end;
  // window 2 (sharing no overlap) starts at that frame, after the token 10.
  script.at(6, {10, 2});
  script.at(8, {kBlank, 4});
  TdtDecoderState state(2);
  decode(window(10), state);
  EXPECT_EQ(state.timeJump, 2);

  script.table.clear();
  script.at(2, {11, 1}, 10);  // 11 follows 10: the projection came along
  auto second = window(10, true, 10);
  const auto result = decode(second, state);
  EXPECT_EQ(result.ySequence, (std::vector<int64_t>{11}));
  EXPECT_EQ(result.timestamps, (std::vector<int64_t>{12}));
}

}  // namespace
