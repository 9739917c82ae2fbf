// Greedy end-of-utterance decoding on the scripted prediction and joint
// networks: the symbol cap, the end-of-utterance stop, decoder outputs of
// one or several steps, state carried between calls and kept on failure,
// output layouts, the fused path; and the encoder cache helpers.

#include "TessaroAudio/ASR/Parakeet/Streaming/RnntDecoder.h"

#include "TessaroAudio/ASR/Parakeet/Streaming/EncoderCacheManager.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/EOU/ScriptedEouModels.h"
#include "platform/ml/MLError.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

using namespace tessaro;
using namespace tessaro::test;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// One encoder frame: stream frame `f` emitting `first` then `second` after
// `countBefore` tokens.
struct Frame {
  // Stream frame number. It is written to hidden channel 0, and both symbols are shifted by it,
  // which is the same shift the token audio applies.
  std::int64_t f;
  int first = 0;
  int second = 0;
  // Tokens the decoder must already have emitted before this frame. The scripted joint compares
  // this count with the decoder state, so a lost or repeated token silences the rest.
  int countBefore = 0;
};

// Builds a [1, kEncoderHidden, frames] encoder output with one column per Frame: channel 0 holds
// the frame number, channels 1 and 2 the shifted symbols, and channel 3 the count. `padded` and
// `half` pass through to eouOutputArray to produce the padded and float16 inputs of the layout
// test.
ml::MultiArray encoderOutput(const std::vector<Frame>& frames, bool padded = false, bool half = false) {
  auto array = detail::eouOutputArray({1, kEncoderHidden, static_cast<std::int64_t>(frames.size())}, padded, half);
  for (std::size_t j = 0; j < frames.size(); ++j) {
    const auto t = static_cast<std::int64_t>(j);
    array.setValue({0, 0, t}, static_cast<double>(frames[j].f));
    array.setValue({0, 1, t}, shiftSymbol(frames[j].first, frames[j].f));
    array.setValue({0, 2, t}, shiftSymbol(frames[j].second, frames[j].f));
    array.setValue({0, 3, t}, frames[j].countBefore);
  }
  return array;
}

// "hello" at 1, "world ." at 3, nothing at 4, "how" at 5.
const std::vector<Frame> kFrames{{0}, {1, 1, 0, 0}, {2}, {3, 2, 3, 1}, {4}, {5, 4, 0, 3}};
// What kFrames must decode to: tokens 1 to 4 at output frames 1, 3, 3 and 5. Token 3 shares frame
// 3 as that frame's second symbol.
const std::vector<std::int64_t> kTokens{1, 2, 3, 4};
const std::vector<std::int64_t> kTokenFrames{1, 3, 3, 5};

// Keeps the registered scripted set alive alongside the three models made from it, so tests can
// read each script's prediction counter.
struct Models {
  ScriptedEou set;
  std::shared_ptr<ml::Model> decoder, joint, fused;
};

// A fresh unique prefix on every call gives each test its own scripts, so their prediction counts
// start at zero.
Models models(EouScriptOptions options = {}) {
  Models m{registerScriptedEou(uniqueEouPrefix("rnnt"), options), nullptr, nullptr, nullptr};
  m.decoder = ml::ScriptedModels::makeModel(m.set.decoder->name());
  m.joint = ml::ScriptedModels::makeModel(m.set.joint->name());
  m.fused = ml::ScriptedModels::makeModel(m.set.fused->name());
  return m;
}

// A null fused model makes the decoder use the separate decoder and joint scripts. The state
// checks rely on the scripted state recording how many tokens were fed in.
TEST(RnntDecoder, DecodesFramesWithTheirFramesAndKeepsTheStateOfTheLastToken) {
  auto m = models();
  RnntDecoder decoder(m.decoder, m.joint, nullptr);
  const auto result = decoder.decodeWithEOU(encoderOutput(kFrames), 0, 0, std::nullopt);
  EXPECT_EQ(result.tokenIds, kTokens);
  EXPECT_EQ(result.tokenFrames, kTokenFrames);
  EXPECT_FALSE(result.eouDetected);
  EXPECT_EQ(decoder.lastToken(), 4);
  EXPECT_EQ(decoder.hState().shape(), (std::vector<std::int64_t>{1, 1, 640}));
  EXPECT_EQ(decoder.hState().value(1), 4.0);  // four tokens emitted
  EXPECT_EQ(decoder.cState().value(0), 4.0);
  // Blank frames take one step; a frame with one token two, with two tokens two.
  EXPECT_EQ(m.set.joint->predictionCount(), 1 + 2 + 1 + 2 + 1 + 2);

  // resetState must return to the blank token and a zeroed state, the same start a newly built
  // decoder has.
  decoder.resetState();
  EXPECT_EQ(decoder.lastToken(), RnntDecoder::blankId);
  EXPECT_EQ(decoder.hState().value(1), 0.0);
}

// A joint that answers token 5 on every call never yields blank, so only the cap of two symbols
// per frame ends each frame. Three frames therefore give six tokens, two at each output frame.
TEST(RnntDecoder, AFrameYieldsAtMostTwoSymbols) {
  auto m = models();
  ml::ScriptedModel always;
  always.description = m.set.joint->model().description;
  always.predict = [](const ml::ScriptedCall&) {
    return ml::DictionaryFeatureProvider{{"token_id", detail::tokenArray(5)}};
  };
  auto handle = ml::ScriptedModels::registerScript(uniqueEouPrefix("always"), always);
  RnntDecoder decoder(m.decoder, ml::ScriptedModels::makeModel(handle->name()), nullptr);
  const auto result = decoder.decodeWithEOU(encoderOutput({{0}, {1}, {2}}), 0, 0, std::nullopt);
  EXPECT_EQ(result.tokenIds, (std::vector<std::int64_t>{5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(result.tokenFrames, (std::vector<std::int64_t>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(handle->predictionCount(), 6);  // the third symbol is never tried
}

// An end-of-utterance symbol ends the call at once: later frames are not decoded, and the decoder
// state keeps only tokens emitted before it.
TEST(RnntDecoder, TheEndOfUtteranceStopsAtOnceAndLeavesTheStateAlone) {
  auto m = models();
  RnntDecoder decoder(m.decoder, m.joint, nullptr);
  // Frame 0's first symbol is the end of utterance, so exactly one prediction is made and frame
  // 1's token is never reached.
  auto result = decoder.decodeWithEOU(encoderOutput({{0, kEouSymbol}, {1, 1}}), 0, 0, std::nullopt);
  EXPECT_TRUE(result.eouDetected);
  EXPECT_TRUE(result.tokenIds.empty());
  EXPECT_EQ(decoder.lastToken(), RnntDecoder::blankId);
  EXPECT_EQ(decoder.hState().value(1), 0.0);
  EXPECT_EQ(m.set.joint->predictionCount(), 1);

  // After tokens: the tokens so far, the state of the last one.
  result = decoder.decodeWithEOU(encoderOutput({{0, 1}, {1, kEouSymbol, 0, 1}, {2, 2, 0, 1}}), 0, 0, std::nullopt);
  EXPECT_TRUE(result.eouDetected);
  EXPECT_EQ(result.tokenIds, std::vector<std::int64_t>{1});
  EXPECT_EQ(decoder.lastToken(), 1);
  EXPECT_EQ(decoder.hState().value(1), 1.0);
}

// The third argument skips leading frames, and the fourth bounds decoding to frames before it,
// counted from the output's start. The second argument (7 here) leaves the tokens unchanged. Each
// case is {skip, valid, tokens, joint predictions}.
TEST(RnntDecoder, FrameLimitsAndSkippedFrames) {
  struct Case {
    std::int64_t skip;
    std::optional<std::int64_t> valid;
    std::vector<std::int64_t> tokens;
    std::int64_t predictions;
  };
  // Traces: valid 100 clamps to all six frames (9 predictions); valid 4 stops before frame 4
  // (1+2+1+2 = 6). Skip 6, and skip 3 with valid 3, both leave no frame. Skip −2 acts as 0, so
  // valid 2 decodes frames 0 and 1 for token 1 in 3 predictions.
  const Case cases[] = {{0, 100, kTokens, 9}, {0, 4, {1, 2, 3}, 6}, {0, 0, {}, 0},
                        {6, std::nullopt, {}, 0}, {3, 3, {}, 0}, {-2, 2, {1}, 3}};
  for (const auto& c : cases) {
    auto m = models();
    RnntDecoder decoder(m.decoder, m.joint, nullptr);
    const auto result = decoder.decodeWithEOU(encoderOutput(kFrames), 7, c.skip, c.valid);
    EXPECT_EQ(result.tokenIds, c.tokens) << c.skip << " " << c.valid.value_or(-1);
    EXPECT_EQ(m.set.joint->predictionCount(), c.predictions) << c.skip << " " << c.valid.value_or(-1);
  }
  // Frames skipped are still counted from the start of the output.
  auto m = models();
  // The frame numbered 9 at index 0 is skipped. The token of the frame at index 1 is reported at
  // 1, its index in this output, not 0.
  RnntDecoder decoder(m.decoder, m.joint, nullptr);
  EXPECT_EQ(decoder.decodeWithEOU(encoderOutput({{9}, {1, 1}}), 0, 1, std::nullopt).tokenFrames,
            std::vector<std::int64_t>{1});
}

// Every variant must decode kFrames exactly as the plain path does. The counters show which model
// did the work: 9 fused calls replace the 9 decoder calls.
TEST(RnntDecoder, LayoutsDecoderStepsAndTheFusedPathDecodeAlike) {
  struct Variant {
    const char* name;
    EouScriptOptions options;
    bool paddedInput, halfInput, fused;
  };
  // Each option set changes one thing about the scripted models: four decoder output steps, padded
  // outputs, or float16 outputs.
  EouScriptOptions steps, padded, half;
  steps.decoderSteps = 4;
  padded.paddedOutputs = true;
  half.float16Outputs = true;
  const Variant variants[] = {{"U = 4", steps, false, false, false},
                              {"padded outputs", padded, true, false, false},
                              {"float16 outputs", half, false, true, false},
                              {"fused", {}, false, false, true},
                              {"fused, padded", padded, true, true, true}};
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    auto m = models(v.options);
    // usesFusedModel must follow whether a fused model was passed in.
    RnntDecoder decoder(m.decoder, m.joint, v.fused ? m.fused : nullptr);
    EXPECT_EQ(decoder.usesFusedModel(), v.fused);
    const auto result = decoder.decodeWithEOU(encoderOutput(kFrames, v.paddedInput, v.halfInput), 0, 0, std::nullopt);
    EXPECT_EQ(result.tokenIds, kTokens);
    EXPECT_EQ(result.tokenFrames, kTokenFrames);
    EXPECT_EQ(m.set.fused->predictionCount(), v.fused ? 9 : 0);
    EXPECT_EQ(m.set.decoder->predictionCount(), v.fused ? 0 : 9);
  }
}

// Splitting kFrames after frame 2 must give the same tokens as one call. The state after token 1
// carries into the second call, whose frame 3 expects one token before it.
TEST(RnntDecoder, TwoCallsContinueAsOne) {
  auto m = models();
  RnntDecoder decoder(m.decoder, m.joint, nullptr);
  const std::vector<Frame> first(kFrames.begin(), kFrames.begin() + 3);
  const std::vector<Frame> second(kFrames.begin() + 3, kFrames.end());
  auto a = decoder.decodeWithEOU(encoderOutput(first), 0, 0, std::nullopt);
  auto b = decoder.decodeWithEOU(encoderOutput(second), 3, 0, std::nullopt);
  a.tokenIds.insert(a.tokenIds.end(), b.tokenIds.begin(), b.tokenIds.end());
  EXPECT_EQ(a.tokenIds, kTokens);
  // Token frames restart with each call's output, so stream frames 3, 3 and 5 appear here as 0, 0
  // and 2.
  EXPECT_EQ(b.tokenFrames, (std::vector<std::int64_t>{0, 0, 2}));
  EXPECT_EQ(decoder.lastToken(), 4);
}

// A call that fails partway must leave lastToken and the state as they were before it, even though
// token 2 had been chosen inside the call.
TEST(RnntDecoder, AFailedCallKeepsTheStateSoTheOutputDecodesAgain) {
  EouScriptOptions options;
  options.jointFailsOn = 6;  // the "." step of frame 3, after "world" was chosen
  auto m = models(options);
  RnntDecoder decoder(m.decoder, m.joint, nullptr);
  // The first call takes predictions 1 to 3. In the second, frame 2 takes prediction 4 and frame 3
  // picks token 2 at prediction 5, before prediction 6 fails.
  decoder.decodeWithEOU(encoderOutput({kFrames[0], kFrames[1]}), 0, 0, std::nullopt);
  const std::vector<Frame> rest(kFrames.begin() + 2, kFrames.end());
  EXPECT_EQ(errorText([&] { decoder.decodeWithEOU(encoderOutput(rest), 0, 0, std::nullopt); }),
            "scripted prediction failure");
  EXPECT_EQ(decoder.lastToken(), 1);
  EXPECT_EQ(decoder.hState().value(1), 1.0);
  // The retry starts from the kept state and decodes 2, 3 and 4, with token 1 neither lost nor
  // repeated.
  EXPECT_EQ(decoder.decodeWithEOU(encoderOutput(rest), 0, 0, std::nullopt).tokenIds,
            (std::vector<std::int64_t>{2, 3, 4}));
}

// The silent joint returns an empty provider, so the first prediction already lacks token_id. The
// [16, 6] array is refused for having the wrong rank.
TEST(RnntDecoder, MissingOutputsAndMisshapenEncoderOutputs) {
  auto m = models();
  ml::ScriptedModel silent;
  silent.description = m.set.joint->model().description;
  silent.predict = [](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{}; };
  auto handle = ml::ScriptedModels::registerScript(uniqueEouPrefix("silent"), silent);
  RnntDecoder decoder(m.decoder, ml::ScriptedModels::makeModel(handle->name()), nullptr);
  EXPECT_EQ(errorText([&] { decoder.decodeWithEOU(encoderOutput(kFrames), 0, 0, std::nullopt); }),
            "RNNT decoder missing expected output: token_id");
  EXPECT_EQ(errorText([&] { decoder.decodeWithEOU(ml::MultiArray({16, 6}, ml::DataType::float32), 0, 0, std::nullopt); }),
            "ASR processing failed: Encoder output has shape [16, 6], expected [1, hidden, frames]");
}

// Initial caches take the three given shapes in order as channel, time and length. The first two
// are float32, the length is int32, and every value is zero.
TEST(EncoderCacheManager, MakesZeroCachesAndReadsRenewedOnes) {
  const auto caches = EncoderCacheManager::createInitialCaches({{17, 1, 70, 512}, {17, 1, 512, 8}, {1}});
  EXPECT_EQ(caches.channel.shape(), (std::vector<std::int64_t>{17, 1, 70, 512}));
  EXPECT_EQ(caches.time.shape(), (std::vector<std::int64_t>{17, 1, 512, 8}));
  EXPECT_EQ(caches.len.shape(), std::vector<std::int64_t>{1});
  EXPECT_EQ(caches.channel.dataType(), ml::DataType::float32);
  EXPECT_EQ(caches.len.dataType(), ml::DataType::int32);
  for (const auto* array : {&caches.channel, &caches.time, &caches.len})
    for (double value : array->values()) ASSERT_EQ(value, 0.0);
  // A negative dimension is refused with MLError rather than giving an array.
  EXPECT_THROW(EncoderCacheManager::createZeroArray({-1}, ml::DataType::float32), ml::MLError);

  // Each name is looked up in the output: "a" yields the very array stored. "b" holds an int64
  // scalar rather than an array, and "c" is absent, so both come back empty.
  ml::DictionaryFeatureProvider output{{"a", caches.channel}, {"b", ml::FeatureValue::int64(3)}};
  const auto found = EncoderCacheManager::extractCachesFromOutput(output, "a", "b", "c");
  EXPECT_TRUE(found.channel && found.channel->isSameArray(caches.channel));
  EXPECT_FALSE(found.time);
  EXPECT_FALSE(found.len);
}

}  // namespace
