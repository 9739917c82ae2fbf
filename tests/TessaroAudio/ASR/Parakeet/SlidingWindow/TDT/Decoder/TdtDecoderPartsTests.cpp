// The decoder's building blocks: state, duration mapping, frame view,
// projection layout and joint outputs.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/EncoderFrameView.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDurationMapping.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtModelInference.h"

#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tessaro;
namespace ml = platform::ml;

using tolvane::test::errorText;

// The constructor argument becomes the leading dimension of both {n, 1, 640} arrays, and the
// optional fields start empty.
TEST(TdtDecoderState, StartsZeroedAndSharesArraysBetweenCopies) {
  TdtDecoderState state(2);
  EXPECT_EQ(state.hiddenState.shape(), (std::vector<int64_t>{2, 1, 640}));
  EXPECT_EQ(state.cellState.shape(), (std::vector<int64_t>{2, 1, 640}));
  for (double v : state.hiddenState.values()) ASSERT_EQ(v, 0);
  EXPECT_FALSE(state.lastToken || state.predictorOutput || state.timeJump);

  state.hiddenState.setValue(5, 3.0);
  state.lastToken = 9;
  // Copies share the underlying arrays: reset writes zeros in place, so the copy sees index 5
  // return to 0, but lastToken is a plain field and stays 9 in the copy.
  TdtDecoderState copy = state;
  state.reset();
  EXPECT_EQ(copy.hiddenState.value(5), 0);  // zeros written in place reach the copy
  EXPECT_EQ(copy.lastToken, 9);             // its own fields stay

  const ml::MultiArray newHidden({2, 1, 640}, ml::DataType::float32);
  TdtDecoderState before = state;
  // update swaps in the "h_out" array itself rather than copying its values, and keeps any array
  // whose output name is missing.
  state.update(ml::DictionaryFeatureProvider{{"h_out", newHidden}});
  EXPECT_TRUE(state.hiddenState.isSameArray(newHidden));
  EXPECT_TRUE(state.cellState.isSameArray(before.cellState));  // no "c_out": unchanged
  EXPECT_FALSE(before.hiddenState.isSameArray(newHidden));     // the copy keeps the old arrays
}

// Five bins allow indices 0 to 4. The values -1 and 5, and any index into an empty list, fail with
// the index in the message.
TEST(TdtDurationMapping, IndexesTheBinsOrFails) {
  const std::vector<int64_t> bins{0, 1, 2, 3, 4};
  EXPECT_EQ(TdtDurationMapping::mapDurationBin(0, bins), 0);
  EXPECT_EQ(TdtDurationMapping::mapDurationBin(4, bins), 4);
  EXPECT_EQ(errorText([&] { TdtDurationMapping::mapDurationBin(5, bins); }),
            "ASR processing failed: Duration bin index out of range: 5");
  EXPECT_EQ(errorText([&] { TdtDurationMapping::mapDurationBin(-1, bins); }),
            "ASR processing failed: Duration bin index out of range: -1");
  EXPECT_EQ(errorText([&] { TdtDurationMapping::mapDurationBin(0, {}); }),
            "ASR processing failed: Duration bin index out of range: 0");
}

TEST(EncoderFrameView, FindsTheAxesAndCopiesFramesThroughStrides) {
  ml::MultiArray hiddenFirst({1, 4, 6}, ml::DataType::float32);
  for (int64_t h = 0; h < 4; ++h)
    for (int64_t t = 0; t < 6; ++t) hiddenFirst.setValue({0, h, t}, static_cast<double>(10 * t + h));
  // The hidden size 4 is found on axis 1, and the count is capped by the second argument at 5 even
  // though the array holds 6 time steps.
  const EncoderFrameView view(hiddenFirst, 5, 4);
  EXPECT_EQ(view.hiddenAxis(), 1);
  EXPECT_EQ(view.count(), 5);
  float out[8] = {};
  // A stride of 2 writes frame 3's values 10·3+h, which are 30 to 33, into out[0], out[2], out[4]
  // and out[6], leaving the odd slots untouched.
  view.copyFrame(3, out, 2);
  EXPECT_EQ((std::vector<float>{out[0], out[2], out[4], out[6]}), (std::vector<float>{30, 31, 32, 33}));
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(errorText([&] { view.copyFrame(5, out, 1); }),
            "ASR processing failed: Encoder frame index out of range: 5");

  // Here the valid length of 100 exceeds the 6 time steps, so the count is clamped to 6 and the
  // hidden axis is found last.
  const EncoderFrameView timeFirst(ml::MultiArray({1, 6, 4}, ml::DataType::float32), 100, 4);
  EXPECT_EQ(timeFirst.hiddenAxis(), 2);
  EXPECT_EQ(timeFirst.count(), 6);

  // The shapes are rejected, in order, for rank 2, batch 2, no axis of size 4, and a float16
  // element type.
  const std::pair<ml::MultiArray, std::string> failures[] = {
      {ml::MultiArray({1, 4}, ml::DataType::float32), "Invalid encoder output shape: [1, 4]"},
      {ml::MultiArray({2, 4, 6}, ml::DataType::float32), "Unsupported batch dimension: 2"},
      {ml::MultiArray({1, 5, 6}, ml::DataType::float32), "Encoder hidden size mismatch: [1, 5, 6], expected 4"},
      {ml::MultiArray({1, 4, 6}, ml::DataType::float16), "Unsupported encoder output type: float16"},
  };
  for (const auto& [array, message] : failures)
    EXPECT_EQ(errorText([&] { EncoderFrameView(array, 6, 4); }), "ASR processing failed: " + message);
  // A valid length of 0 fails even though the array itself holds frames.
  EXPECT_EQ(errorText([&] { EncoderFrameView(hiddenFirst, 0, 4); }),
            "ASR processing failed: Encoder output has no frames");
}

TEST(TdtModelInference, NormalizesEitherProjectionLayout) {
  TdtModelInference inference;
  // Both accepted layouts normalize to {1, 640, 1}, and flat index i comes back at {0, i, 0};
  // every 97th value is checked.
  for (const std::vector<int64_t>& shape : {std::vector<int64_t>{1, 1, 640}, std::vector<int64_t>{1, 640, 1}}) {
    ml::MultiArray projection(shape, ml::DataType::float32);
    for (int64_t i = 0; i < 640; ++i) projection.setValue(i, static_cast<double>(i));
    const ml::MultiArray fresh = inference.normalizeDecoderProjection(projection);
    EXPECT_EQ(fresh.shape(), (std::vector<int64_t>{1, 640, 1}));
    for (int64_t i = 0; i < 640; i += 97) EXPECT_EQ(fresh.value({0, i, 0}), i);
  }
  const std::pair<std::vector<int64_t>, std::string> failures[] = {
      {{1, 640}, "Invalid decoder projection rank: [1, 640]"},
      {{2, 640, 1}, "Unsupported decoder batch dimension: 2"},
      {{1, 512, 1}, "Decoder projection hidden size mismatch: [1, 512, 1]"},
      {{1, 640, 640}, "Decoder projection time axis must be 1: [1, 640, 640]"},
  };
  for (const auto& [shape, message] : failures)
    EXPECT_EQ(errorText([&] { inference.normalizeDecoderProjection(ml::MultiArray(shape, ml::DataType::float32)); }),
              "ASR processing failed: " + message);
  // The overload that writes into a prepared array checks that the destination is already {1, 640,
  // 1}.
  const ml::MultiArray wrongDestination({1, 1, 640}, ml::DataType::float32);
  EXPECT_EQ(errorText([&] {
              inference.normalizeDecoderProjection(ml::MultiArray({1, 640, 1}, ml::DataType::float32), wrongDestination);
            }),
            "ASR processing failed: Prepared decoder step shape mismatch: 1x1x640");
}

TEST(TdtModelInference, JointOutputsAreCheckedBeforeUse) {
  auto one = [](ml::DataType type, double value) { return ml::MultiArray::fromValues({1, 1, 1}, type, {value}); };
  auto outputs = [&](double token) {
    return ml::DictionaryFeatureProvider{{"token_id", one(ml::DataType::int32, token)},
                                         {"token_prob", one(ml::DataType::float32, 0.5)},
                                         {"duration", one(ml::DataType::int32, -2)}};
  };
  // The int32 token -7 is sign-extended, and the negative duration index passes through unchecked.
  const auto decision = TdtModelInference::decodeJointOutputs(outputs(-7), false);
  EXPECT_EQ(decision.tokenId, -7);  // sign-extended
  EXPECT_EQ(decision.durationIndex, -2);

  auto withIdsOnly = outputs(1);
  withIdsOnly.set("top_k_ids", ml::MultiArray::fromValues({5}, ml::DataType::int32, {1, 2, 3, 4, 5}));
  // Without the top-K request, a lone top_k_ids is ignored. With the request, the pair must be
  // present, the lengths must match, and the ids must be int32.
  EXPECT_FALSE(TdtModelInference::decodeJointOutputs(withIdsOnly, false).topKIds);
  EXPECT_EQ(errorText([&] { TdtModelInference::decodeJointOutputs(withIdsOnly, true); }),
            "ASR processing failed: Joint decision top-K outputs must be present as a pair (top_k_ids + top_k_logits)");
  withIdsOnly.set("top_k_logits", ml::MultiArray::fromValues({4}, ml::DataType::float32, {1, 2, 3, 4}));
  EXPECT_EQ(errorText([&] { TdtModelInference::decodeJointOutputs(withIdsOnly, true); }),
            "ASR processing failed: Joint decision top-K length mismatch: 5 vs 4");
  withIdsOnly.set("top_k_ids", ml::MultiArray::fromValues({4}, ml::DataType::float32, {1, 2, 3, 4}));
  EXPECT_EQ(errorText([&] { TdtModelInference::decodeJointOutputs(withIdsOnly, true); }),
            "ASR processing failed: Expected Int32 for top_k_ids, got 65568");

  auto missing = outputs(1);
  // A missing output and an output with more than one element each fail before any value is read.
  missing.erase("token_prob");
  EXPECT_EQ(errorText([&] { TdtModelInference::decodeJointOutputs(missing, false); }),
            "ASR processing failed: Joint decision output missing token_prob");
  auto twoProbabilities = outputs(1);
  twoProbabilities.set("token_prob", ml::MultiArray::fromValues({2}, ml::DataType::float32, {0.1, 0.2}));
  EXPECT_EQ(errorText([&] { TdtModelInference::decodeJointOutputs(twoProbabilities, false); }),
            "ASR processing failed: Joint decision returned unexpected tensor shapes");
}

TEST(TdtLanguageFilter, ReplacesOnlyOffScriptTokensWithAFittingCandidate) {
  const TokenVocabulary vocabulary{{1, "\xE2\x96\x81the"}, {2, "\xD0\xB8"}, {3, "\xE2\x96\x81"}, {4, ","}};
  const std::vector<int64_t> ids{1, 2};
  const std::vector<float> logits{2.0f, 1.0f};
  int64_t label = 1;
  float score = 0.9f;
  // The Latin label 1 is replaced by candidate 2 under the russian hint, and the score becomes
  // e^1/(e^1+e^2), about 0.269, which is the chosen logit's share of the two.
  TdtDecoderV3::tokenLanguageFilter(label, score, ids, logits, Language::russian, &vocabulary, 8192);
  EXPECT_EQ(label, 2);
  EXPECT_NEAR(score, 1.0f / (1.0f + std::exp(1.0f)), 1e-6);

  // A bare marker, punctuation, no hint, no vocabulary, no lists: unchanged.
  for (int64_t start : {int64_t{3}, int64_t{4}}) {
    label = start;
    TdtDecoderV3::tokenLanguageFilter(label, score, ids, logits, Language::russian, &vocabulary, 8192);
    EXPECT_EQ(label, start);
  }
  label = 1;
  // A missing hint, a null vocabulary, or missing candidate lists each leave label 1 unchanged.
  TdtDecoderV3::tokenLanguageFilter(label, score, ids, logits, std::nullopt, &vocabulary, 8192);
  TdtDecoderV3::tokenLanguageFilter(label, score, ids, logits, Language::russian, nullptr, 8192);
  TdtDecoderV3::tokenLanguageFilter(label, score, std::nullopt, std::nullopt, Language::russian, &vocabulary, 8192);
  EXPECT_EQ(label, 1);
  // No candidate fits: the token stays.
  TdtDecoderV3::tokenLanguageFilter(label, score, std::vector<int64_t>{1}, std::vector<float>{1.0f}, Language::russian,
                                    &vocabulary, 8192);
  EXPECT_EQ(label, 1);
}

TEST(TdtLanguageFilter, BlocklistKeepsTokenWhenOnlyBlankOrBlockedCandidatesRemain) {
  // The blocklist holds 44 ids.
  EXPECT_EQ(TdtDecoderV3::englishBlocklistIds().size(), 44u);
  const TokenVocabulary vocabulary{{506, "the"}, {1502, "and"}};
  int64_t label = 506;
  float score = 0.9f;
  // Following the test's premise, the candidates other than 506 are the blank id 8192 and the
  // blocked 1502, so neither the label nor the score changes.
  TdtDecoderV3::applyEnglishBlocklist(label, score, std::vector<int64_t>{506, 8192, 1502},
                                      std::vector<float>{3, 2, 1}, vocabulary, 8192);
  EXPECT_EQ(label, 506);
  EXPECT_EQ(score, 0.9f);
}

}  // namespace
