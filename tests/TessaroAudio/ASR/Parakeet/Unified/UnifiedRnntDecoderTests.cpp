// Greedy decoding of the Unified model on a scripted prediction network and
// joint decision: the planned tokens per frame come back exactly, consecutive
// ranges decode as one, the ten-token limit, global frames, probabilities,
// and failures that leave the carried state as it was.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedRnntDecoder.h"

#include "platform/ml/ScriptedModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tessaro;
using tolvane::test::errorText;
namespace ml = platform::ml;

namespace unified_rnnt_decoder_tests {

// Decoder hidden size passed through smallConfig; the scripted h_in and c_in shapes are [2, 1,
// kHidden] to match it.
constexpr std::int64_t kHidden = 4;
constexpr std::int64_t kWidth = 6;  // encoder channels
// Answer the joint gives when the decoder flagged an inconsistent feed or the frame lacks its
// channel-5 marker, so any wrong state or wrong read shows up as an unexpected token in the
// emissions.
constexpr std::int32_t kPoison = 999;

UnifiedConfig smallConfig() {
  UnifiedConfig config;
  config.decoderHidden = kHidden;
  return config;
}

// Each field switches on one fault. withProb=false drops token_prob, omitDecoderOutput erases the
// named decoder output, the FailsOn values set failOnPrediction on the decoder or joint, and
// omitTokenId erases token_id.
struct ScriptOptions {
  bool withProb = true;
  std::string omitDecoderOutput;
  std::optional<std::int64_t> decoderFailsOn;
  std::optional<std::int64_t> jointFailsOn;
  bool omitTokenId = false;
};

// Prediction network: "h_out" holds the fed token and the tokens emitted so
// far; "c_out" the count again; "decoder" [1, 4, 1] holds (token, count,
// poison) where poison means the state and the fed token disagree.
// Joint decision: frame t of the encoder output holds (tokens at t, first
// token id, tokens before t); the answer is the next planned token of the
// frame or the blank; token_prob = token / 1000.
struct ScriptedUnified {
  explicit ScriptedUnified(ScriptOptions options = {}) {
    // Shared by all instances, so each one registers its two scripts under names no other instance
    // uses.
    static std::atomic<int> counter{0};
    const std::string prefix = "unified-" + std::to_string(counter++);
    ml::ScriptedModel decoder;
    decoder.recordInputs = false;
    decoder.description.inputs = {ml::ModelDescription::arrayFeature("targets", ml::DataType::int32, {1, 1}),
                                  ml::ModelDescription::arrayFeature("target_length", ml::DataType::int32, {1}),
                                  ml::ModelDescription::arrayFeature("h_in", ml::DataType::float32, {2, 1, kHidden}),
                                  ml::ModelDescription::arrayFeature("c_in", ml::DataType::float32, {2, 1, kHidden})};
    decoder.predict = [options](const ml::ScriptedCall& call) {
      const double token = call.input("targets").value(0);
      const auto hIn = call.input("h_in");
      const double count = hIn.value(1);
      // A feed is consistent when c_in repeats the count in h_in, the count is zero exactly when
      // the fed token is the start value 1024, and target_length is 1. For example, the first run
      // feeds 1024 with zero state, and the run after emitting 11 feeds 11 with count 1.
      const bool consistent = call.input("c_in").value(0) == count && (count == 0) == (token == 1024) &&
                              call.input("target_length").value(0) == 1;
      ml::MultiArray h({2, 1, kHidden}, ml::DataType::float16);  // fed back only after widening
      h.copyFrom(hIn);
      h.setValue(0, token);
      // Slot 0 of the new h holds the fed token and slot 1 the count plus one; the other slots are
      // copied from h_in.
      h.setValue(1, count + 1);
      ml::MultiArray c({2, 1, kHidden}, ml::DataType::float32);
      c.setValue(0, count + 1);
      // Channel 1 reports the number of tokens emitted so far, which the joint compares with the
      // frame's before-count, and channel 2 is 1 for an inconsistent feed.
      auto output = ml::MultiArray::fromValues({1, 4, 1}, ml::DataType::float32, {token, count, consistent ? 0.0 : 1.0, 0});
      ml::DictionaryFeatureProvider out{{"decoder", output}, {"h_out", h}, {"c_out", c}};
      if (!options.omitDecoderOutput.empty()) out.erase(options.omitDecoderOutput);
      return out;
    };
    decoder.failOnPrediction = options.decoderFailsOn;
    decoderHandle = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

    ml::ScriptedModel joint;
    joint.recordInputs = false;
    joint.description.inputs = {ml::ModelDescription::arrayFeature("encoder_step", ml::DataType::float32, {1, kWidth, 1}),
                                ml::ModelDescription::arrayFeature("decoder_step", ml::DataType::float32, {1, 4, 1})};
    joint.predict = [options](const ml::ScriptedCall& call) {
      const auto frame = call.input("encoder_step");
      const auto step = call.input("decoder_step");
      // k is the index of the next token within frame t: tokens emitted so far minus tokens
      // planned before t.
      const double k = step.value(1) - frame.value(2);
      // Trace with counts {0, 2, ...}. At frame 1 (before 0), the decoder reports 0 and then 1
      // emitted, giving k=0 → 11 and k=1 → 12. Then it reports 2, so k=2 is not below 2 and the
      // answer is the blank 1024.
      double token = k >= 0 && k < frame.value(0) ? frame.value(1) + k : 1024;
      // plannedOutput writes 1 into channel 5 of every frame, so a frame read from other storage
      // places or a flagged decoder output turns the answer into kPoison.
      if (step.value(2) != 0 || frame.value(5) != 1) token = kPoison;
      ml::DictionaryFeatureProvider out{
          {"token_id", ml::MultiArray::fromValues({1}, ml::DataType::int32, {token})}};
      if (options.withProb)
        out.set("token_prob", ml::MultiArray::fromValues({1}, ml::DataType::float32, {token / 1000.0}));
      if (options.omitTokenId) out.erase("token_id");
      return out;
    };
    joint.failOnPrediction = options.jointFailsOn;
    jointHandle = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));
    decoderModel = ml::ScriptedModels::makeModel(decoderHandle->name());
    jointModel = ml::ScriptedModels::makeModel(jointHandle->name());
  }

  std::shared_ptr<ml::ScriptHandle> decoderHandle, jointHandle;
  std::shared_ptr<ml::Model> decoderModel, jointModel;
};

// An encoder output [1, 6, T] whose frame t plans `counts[t]` tokens from id
// 10 t + 1 on, laid out frame-major with padding.
ml::MultiArray plannedOutput(const std::vector<int>& counts) {
  const auto frames = static_cast<std::int64_t>(counts.size());
  ml::MultiArray storage({frames + 1, kWidth + 2}, ml::DataType::float32);
  // Strides {(frames+1)*8, 1, 8} put element (0, c, t) at storage index 8t + c. Each frame is
  // therefore a row of six channels plus two padding values, and the decoder has to follow the
  // strides rather than read densely.
  auto encoded = ml::MultiArray::view(storage, 0, {1, kWidth, frames}, {(frames + 1) * (kWidth + 2), 1, kWidth + 2});
  int before = 0;
  for (std::int64_t t = 0; t < frames; ++t) {
    // Channels: 0 is the number of tokens frame t plans, 1 the first planned id 10t+1, 2 the
    // tokens planned before t, and 5 the marker checked by the joint.
    encoded.setValue({0, 0, t}, counts[static_cast<std::size_t>(t)]);
    encoded.setValue({0, 1, t}, static_cast<double>(10 * t + 1));
    encoded.setValue({0, 2, t}, before);
    encoded.setValue({0, 5, t}, 1);
    before += counts[static_cast<std::size_t>(t)];
  }
  return encoded;
}

std::vector<UnifiedRnntDecoder::Emission> planned(const std::vector<int>& counts, std::int64_t begin, std::int64_t end,
                                                  std::int64_t offset) {
  std::vector<UnifiedRnntDecoder::Emission> emissions;
  for (std::int64_t t = begin; t < end; ++t)
    for (int k = 0; k < std::min(counts[static_cast<std::size_t>(t)], 10); ++k) {
      const std::int64_t token = 10 * t + 1 + k;
      // The frame is the local frame plus the offset passed to decode, and prob is token/1000 to
      // match the joint's token_prob.
      emissions.push_back({token, offset + t, static_cast<float>(static_cast<double>(token) / 1000.0)});
    }
  return emissions;
}

TEST(UnifiedRnntDecoderTest, DecodesThePlannedTokensAndConsecutiveRangesAsOne) {
  // Eight tokens over ten frames: 11, 12, 31, 41, 42, 43, 71, 81.
  const std::vector<int> counts{0, 2, 0, 1, 3, 0, 0, 1, 1, 0};
  const auto encoded = plannedOutput(counts);
  ScriptedUnified models;
  UnifiedRnntDecoder whole(models.decoderModel, models.jointModel, smallConfig());
  EXPECT_EQ(whole.decode(encoded, 0, 10, 0), planned(counts, 0, 10, 0));
  EXPECT_EQ(whole.lastToken(), 81);  // frame 8's token

  // A second decoder splits the work into [0, 5) and [5, 10). The joined emissions and the final h
  // and c must equal the single call's, which shows that the carried state continues across calls.
  UnifiedRnntDecoder split(models.decoderModel, models.jointModel, smallConfig());
  auto first = split.decode(encoded, 0, 5, 0);
  const auto second = split.decode(encoded, 5, 10, 0);
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(first, planned(counts, 0, 10, 0));
  EXPECT_EQ(split.hState().floatValues(), whole.hState().floatValues());
  EXPECT_EQ(split.cState().floatValues(), whole.cState().floatValues());

  // Per token one joint and one decoder run; per frame one joint run for the blank.
  ScriptedUnified counted;
  UnifiedRnntDecoder decoder(counted.decoderModel, counted.jointModel, smallConfig());
  decoder.decode(encoded, 0, 10, 0);
  // 18 = 8 token runs + 10 blank runs. The decoder's extra run is the one made at the start of the
  // call on the carried token, before any joint.
  EXPECT_EQ(counted.jointHandle->predictionCount(), 8 + 10);
  EXPECT_EQ(counted.decoderHandle->predictionCount(), 1 + 8);
}

TEST(UnifiedRnntDecoderTest, AnEmptyRangeRunsTheDecoderAndKeepsTheState) {
  const std::vector<int> counts{1, 1, 1};
  const auto encoded = plannedOutput(counts);
  ScriptedUnified models;
  UnifiedRnntDecoder decoder(models.decoderModel, models.jointModel, smallConfig());
  decoder.decode(encoded, 0, 2, 0);
  const auto h = decoder.hState().floatValues();
  const auto token = decoder.lastToken();
  const auto runs = models.decoderHandle->predictionCount();
  // An empty range [2, 2) yields no emissions yet still runs the decoder once; h and the last
  // token must stay as they were.
  EXPECT_TRUE(decoder.decode(encoded, 2, 2, 0).empty());
  EXPECT_EQ(models.decoderHandle->predictionCount(), runs + 1);
  EXPECT_EQ(decoder.hState().floatValues(), h);
  EXPECT_EQ(decoder.lastToken(), token);
  // Frame 2 then yields its own token 21, so the empty call left nothing behind.
  EXPECT_EQ(decoder.decode(encoded, 2, 3, 0), planned(counts, 2, 3, 0));

  decoder.reset();
  // reset returns the last token to the start value 1024 and zeroes h. The scripted consistency
  // check only passes again on frame 0 because the count is back at 0 with token 1024.
  EXPECT_EQ(decoder.lastToken(), 1024);
  for (float value : decoder.hState().floatValues()) EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(decoder.decode(encoded, 0, 1, 0), planned(counts, 0, 1, 0));
}

TEST(UnifiedRnntDecoderTest, FramesStopAtTenTokensAndCarryTheGlobalOffset) {
  std::vector<int> counts(90, 0);
  // Odd frames 71 to 81 plan one token each and even frames none, before frame 75 is raised to 15.
  for (std::int64_t t = 70; t < 83; ++t) counts[static_cast<std::size_t>(t)] = t % 2 ? 1 : 0;
  counts[75] = 15;  // more than a frame may emit
  const auto encoded = plannedOutput(counts);
  ScriptedUnified models;
  UnifiedRnntDecoder decoder(models.decoderModel, models.jointModel, smallConfig());
  // The frame after the limit sees the joint's count off by 5, so it must be planned that way.
  const auto emissions = decoder.decode(encoded, 70, 76, 24);
  ASSERT_EQ(emissions, planned(counts, 70, 76, 24));
  // With offset 24 the first emission comes from local frame 71 (global 95) and the last from
  // frame 75 (global 99).
  EXPECT_EQ(emissions.front().frame, 95);
  EXPECT_EQ(emissions.back().frame, 99);
  int atLimit = 0;
  for (const auto& emission : emissions) atLimit += emission.frame == 99;
  // All ten capped tokens of frame 75 carry global frame 99.
  EXPECT_EQ(atLimit, 10);

  UnifiedConfig none = smallConfig();
  // With a limit of zero no frame may emit, so even the 13-frame range with 20 planned tokens
  // yields nothing.
  none.maxSymbolsPerFrame = 0;
  UnifiedRnntDecoder silent(models.decoderModel, models.jointModel, none);
  EXPECT_TRUE(silent.decode(encoded, 70, 83, 24).empty());
}

TEST(UnifiedRnntDecoderTest, LocalFramesSeventyToEightyTwoAreGlobalFrames94To106) {
  std::vector<int> counts(83, 0);
  for (std::int64_t t = 70; t < 83; ++t) counts[static_cast<std::size_t>(t)] = 1;
  ScriptOptions withoutProb;
  withoutProb.withProb = false;
  ScriptedUnified models(withoutProb);
  UnifiedRnntDecoder decoder(models.decoderModel, models.jointModel, smallConfig());
  // Thirteen frames each plan one token, and offset 24 maps local 70..82 to global 94..106.
  const auto emissions = decoder.decode(plannedOutput(counts), 70, 83, 24);
  ASSERT_EQ(emissions.size(), 13u);
  for (std::size_t i = 0; i < emissions.size(); ++i) {
    EXPECT_EQ(emissions[i].frame, 94 + static_cast<std::int64_t>(i));
    EXPECT_EQ(emissions[i].prob, 0.0f);  // no "token_prob"
    EXPECT_NE(emissions[i].token, 1024);
  }
}

TEST(UnifiedRnntDecoderTest, FailuresLeaveTheStateAndReportTheirText) {
  const std::vector<int> counts{1, 2, 1, 0, 1};
  const auto encoded = plannedOutput(counts);
  // Each row pairs one injected fault with the exact error text decode must report.
  struct Row {
    const char* name;
    ScriptOptions options;
    const char* message;
  };
  ScriptOptions noH, noDecoder, noToken, decoderFails, jointFails;
  noH.omitDecoderOutput = "h_out";
  noDecoder.omitDecoderOutput = "decoder";
  noToken.omitTokenId = true;
  // Both counts fall inside the second decode call: the first call makes only two decoder runs and
  // two joint runs, while the second needs five and eight.
  decoderFails.decoderFailsOn = 5;
  jointFails.jointFailsOn = 6;
  const Row rows[] = {
      {"no h_out", noH, "ASR processing failed: Unified decoder failed"},
      {"no decoder", noDecoder, "ASR processing failed: Unified decoder failed"},
      {"no token_id", noToken, "ASR processing failed: Unified joint decision missing token_id"},
      {"decoder fails", decoderFails, "scripted prediction failure"},
      {"joint fails", jointFails, "scripted prediction failure"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedUnified models(row.options);
    UnifiedRnntDecoder decoder(models.decoderModel, models.jointModel, smallConfig());
    // Rows that fail on a call count decode frame 0 first, so there is state the failing call must
    // leave untouched.
    if (row.options.decoderFailsOn || row.options.jointFailsOn) {
      // The first frames decode; the failing call leaves their state, and again gives the unfailed result.
      ASSERT_EQ(decoder.decode(encoded, 0, 1, 0), planned(counts, 0, 1, 0));
      const auto h = decoder.hState().floatValues();
      EXPECT_EQ(errorText([&] { decoder.decode(encoded, 1, 5, 0); }), row.message);
      EXPECT_EQ(decoder.hState().floatValues(), h);
      // 1 is the token frame 0 emitted in the first call, since frame 0 plans id 10·0 + 1.
      EXPECT_EQ(decoder.lastToken(), 1);
      EXPECT_EQ(decoder.decode(encoded, 1, 5, 0), planned(counts, 1, 5, 0));
    } else {
      // Missing outputs fail on the first call, so the last token is still the start value 1024.
      EXPECT_EQ(errorText([&] { decoder.decode(encoded, 0, 5, 0); }), row.message);
      EXPECT_EQ(decoder.lastToken(), 1024);
    }
  }
}

TEST(UnifiedRnntDecoderTest, RangesOutsideTheOutputAndWideBlankIdsAreRefused) {
  ScriptedUnified models;
  UnifiedRnntDecoder decoder(models.decoderModel, models.jointModel, smallConfig());
  const auto encoded = plannedOutput({1, 1});
  // The ranges are half-open. An end past the 2 frames, a negative begin and a begin after the end
  // all give the same refusal.
  EXPECT_EQ(errorText([&] { decoder.decode(encoded, 0, 3, 0); }),
            "ASR processing failed: Unified frame range [0, 3) lies outside 2 encoder frames");
  EXPECT_EQ(errorText([&] { decoder.decode(encoded, -1, 1, 0); }),
            "ASR processing failed: Unified frame range [-1, 1) lies outside 2 encoder frames");
  EXPECT_EQ(errorText([&] { decoder.decode(encoded, 2, 1, 0); }),
            "ASR processing failed: Unified frame range [2, 1) lies outside 2 encoder frames");
  // An array that is not three-dimensional is refused. The following check shows that none of
  // these refusals ran the decoder.
  EXPECT_EQ(errorText([&] { decoder.decode(ml::MultiArray({6, 2}, ml::DataType::float32), 0, 1, 0); }),
            "ASR processing failed: Unified encoder output has shape [6, 2], expected [1, D, T]");
  EXPECT_EQ(models.decoderHandle->predictionCount(), 0);

  UnifiedConfig wide = smallConfig();
  // 1 << 32 = 4294967296, one more than any 32-bit value can hold. It is refused at construction,
  // before any decode.
  wide.blankIdx = std::int64_t{1} << 32;
  EXPECT_EQ(errorText([&] { UnifiedRnntDecoder(models.decoderModel, models.jointModel, wide); }),
            "ASR processing failed: Invalid Unified configuration: the blank id 4294967296 does not fit in 32 bits");
}

}  // namespace unified_rnnt_decoder_tests
