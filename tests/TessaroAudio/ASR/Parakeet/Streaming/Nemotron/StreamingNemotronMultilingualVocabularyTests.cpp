// The multilingual recognizer's custom vocabulary: the bias is built over
// the loaded tokenizer, needs a logits-producing decode path (loading
// "decoder_joint" when only the fused arg-max model is there), and on every
// decode path turns a near-miss blank into the term's piece.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

namespace ml = platform::ml;

// Frame 5 of every chunk: blank wins at 7.25, ▁w12 (id 12) follows at 5.0.
constexpr std::int64_t kNearLabel = 40;

// At frame 5 of each chunk, label 40 gives blank a logit of 7.25 and token 12 a logit of 5.0. A
// term's boost must therefore exceed 2.25 to flip that frame: the default 4.5 gives 9.5 > 7.25.
DecodingScript nearMissScript() {
  DecodingScript script;
  script.label = [](std::int64_t, std::int64_t frame) { return frame == 5 ? kNearLabel : std::int64_t{0}; };
  script.winningLogit = 7.25f;
  script.nearMiss = {{kNearLabel, 12}};
  script.nearMissLogit = 5.0f;
  return script;
}

class MultilingualVocabularyTest : public MultilingualDecodingTest {};

// "AI" fails the length/weight guards and leaves no bias. A weight above 6.0, such as 10, falls
// back to 4.5, while exactly 6.0 is kept. Clearing the terms drops both the bias and the
// preference for logits.
TEST_F(MultilingualVocabularyTest, TermsNeedUsableSurfacesAndModestWeights) {
  auto& asr = loadDecoding(nearMissScript(), kBareStems);
  asr.setCustomVocabulary({CustomVocabularyTerm("AI")});
  EXPECT_FALSE(asr.vocabularyBias());
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Custom vocabulary: no usable terms after length/weight guards"));

  asr.setCustomVocabulary({CustomVocabularyTerm("\u6771\u4eac")});
  EXPECT_TRUE(asr.vocabularyBias());

  asr.setCustomVocabulary({CustomVocabularyTerm("w12", 10.0f), CustomVocabularyTerm("w13", 6.0f)});
  ASSERT_TRUE(asr.vocabularyBias());
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Custom vocabulary: 1 term(s) with weight > 6.0 use the 4.5 default instead (a weight that "
                     "large is a CTC rescoring value, not a per-token logit bonus)"));
  EXPECT_EQ(asr.vocabularyBias()->entries()[0].boost, 4.5f);
  EXPECT_EQ(asr.vocabularyBias()->entries()[1].boost, 6.0f);
  EXPECT_TRUE(asr.vocabularyBiasPrefersLogits());

  asr.setCustomVocabulary({});
  EXPECT_FALSE(asr.vocabularyBias());
  EXPECT_FALSE(asr.vocabularyBiasPrefersLogits());
}

// The terms are stored before any model exists, and the bias is built only once loadModels
// supplies a tokenizer.
TEST_F(MultilingualVocabularyTest, TermsSetBeforeLoadingTakeEffectWithTheLoad) {
  recognizer.reset();
  set = registerDecodingMultilingual("early", nearMissScript());
  MultilingualFolderContents contents;
  contents.compiled = kBareStems;
  const auto modelFolder = folder / ("models-" + set.prefix);
  writeMultilingualFolder(modelFolder, set, contents);
  auto& asr = make();
  asr.setCustomVocabulary({CustomVocabularyTerm("w12")});
  EXPECT_FALSE(asr.vocabularyBias());
  asr.loadModels(modelFolder);
  ASSERT_TRUE(asr.vocabularyBias());
  EXPECT_EQ(run(toneChunks(1)).text, "w12");
}

TEST_F(MultilingualVocabularyTest, OnlyTheArgmaxModelWithoutDecoderJointDisablesTheBias) {
  // With only the arg-max step model, no logits are available, so the bias is refused and blank
  // keeps winning at frame 5.
  auto& asr = loadDecoding(nearMissScript(), {"encoder", "decoder_joint_argmax"});
  asr.setCustomVocabulary({CustomVocabularyTerm("w12")});
  EXPECT_FALSE(asr.vocabularyBias());
  EXPECT_TRUE(logged(platform::LogLevel::error,
                     "Custom vocabulary requires a logits-producing step decoder, but only the fused-argmax "
                     "(decoder_joint_argmax) asset is loaded. Vocabulary biasing is DISABLED. Ship the "
                     "decoder_joint_noencproj or decoder_joint asset to enable it."));
  EXPECT_EQ(run(toneChunks(1)).text, "");
}

TEST_F(MultilingualVocabularyTest, TheArgmaxFolderLendsItsDecoderJointToTheBias) {
  // The folder holds decoder_joint too; the load takes the arg-max model only.
  auto& asr = loadDecoding(nearMissScript(), {"encoder", "decoder_joint_argmax", "decoder_joint"});
  // decoder_joint is on disk but left unloaded at first. Setting terms loads it, and clearing them
  // keeps it loaded while decoding returns to the arg-max path, which gives empty text again.
  ASSERT_FALSE(asr.models()->decoderJoint);
  asr.setCustomVocabulary({CustomVocabularyTerm("w12")});
  ASSERT_TRUE(asr.vocabularyBias());
  EXPECT_TRUE(asr.models()->decoderJoint);
  EXPECT_TRUE(asr.vocabularyBiasPrefersLogits());
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no logits, "
                     "so biased decoding uses B1"));
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Custom vocabulary active: preferring the logits-producing step decoder over the fused-argmax "
                     "(decoder_joint_argmax) asset so emissions can be biased"));
  EXPECT_EQ(run(toneChunks(1)).text, "w12");
  // Clearing the terms keeps the loaded model but leaves the arg-max path in charge.
  asr.setCustomVocabulary({});
  EXPECT_TRUE(asr.models()->decoderJoint);
  EXPECT_FALSE(asr.vocabularyBiasPrefersLogits());
  EXPECT_EQ(run(toneChunks(1)).text, "");
}

// Each case runs without terms, with the default boost (w12 at frame 5, which starts at 5 × 0.08 =
// 0.4 s) and with a boost of 2.25. That last boost only ties blank at 7.25 and so changes nothing.
TEST_F(MultilingualVocabularyTest, EveryLogitsPathTurnsTheNearMissIntoTheTerm) {
  const struct {
    const char* name;
    std::set<std::string> stems;
  } cases[]{{"bare", kBareStems},
            {"B1", {"encoder", "decoder_joint"}},
            {"B3+B1", {"encoder", "decoder_joint_noencproj"}},
            {"speculative", kSpeculativeStems}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& asr = loadDecoding(nearMissScript(), c.stems);
    EXPECT_EQ(run(toneChunks(1)).text, "") << "no vocabulary";
    asr.reset();
    asr.setCustomVocabulary({CustomVocabularyTerm("w12")});
    const StreamOutcome outcome = run(toneChunks(1));
    EXPECT_EQ(outcome.text, "w12");
    ASSERT_EQ(outcome.timings.size(), 1u);
    EXPECT_DOUBLE_EQ(outcome.timings[0].startTime, 5 * 0.08);
    // A boost that cannot beat the blank's 7.25 changes nothing.
    asr.reset();
    asr.setCustomVocabulary({CustomVocabularyTerm("w12", 2.25f)});
    EXPECT_EQ(run(toneChunks(1)).text, "");
  }
}

// Only "1" turns the stderr flip line on; "false" and an unset variable print nothing. The decoded
// text is w12 in every case.
TEST_F(MultilingualVocabularyTest, FlipsAreReportedOnStandardErrorWhenAsked) {
  const struct {
    std::map<std::string, std::string> variables;
    std::string expected;
  } cases[]{{{{"TESSAROAUDIO_BIAS_LOG", "1"}}, "bias-flip: '<blank>'(7.25) -> '\u2581w12'(5)\n"},
            {{{"TESSAROAUDIO_BIAS_LOG", "false"}}, ""},
            {{}, ""}};
  for (const auto& c : cases) {
    auto& asr = loadDecoding(nearMissScript(), kBareStems, c.variables);
    asr.setCustomVocabulary({CustomVocabularyTerm("w12")});
    testing::internal::CaptureStderr();
    const std::string text = run(toneChunks(1)).text;
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "w12");
    EXPECT_EQ(printed, c.expected);
  }
}

TEST_F(MultilingualVocabularyTest, SelectTokenBoostsOnlyStrictlyBetterCandidates) {
  auto& asr = loadDecoding(nearMissScript(), kBareStems);
  // Blank (id 20) at 5.0, ▁w12 at 1.0.
  ml::MultiArray logits({1, 1, 1, kMultilingualBlank + 1}, ml::DataType::float32);
  logits.setValue(kMultilingualBlank, 5.0);
  logits.setValue(12, 1.0);
  EXPECT_EQ(asr.selectToken(logits), kMultilingualBlank);
  asr.setCustomVocabulary({CustomVocabularyTerm("w12", 4.5f)});
  EXPECT_EQ(asr.selectToken(logits), 12);
  asr.setCustomVocabulary({CustomVocabularyTerm("w12", 4.0f)});
  EXPECT_EQ(asr.selectToken(logits), kMultilingualBlank);
}

// After either finish or reset, the bias must hold no emitted tail and must offer exactly the
// candidates it offered before any audio.
TEST_F(MultilingualVocabularyTest, ResetAndFinishForgetTheEmittedText) {
  auto& asr = loadDecoding(nearMissScript(), kBareStems);
  asr.setCustomVocabulary({CustomVocabularyTerm("w12")});
  const auto fresh = asr.vocabularyBias()->freshStartCandidates();
  asr.process(toneChunks(1));
  EXPECT_FALSE(asr.vocabularyBias()->tail().empty());
  asr.finish();
  EXPECT_TRUE(asr.vocabularyBias()->tail().empty());
  asr.reset();
  asr.process(toneChunks(1));
  EXPECT_FALSE(asr.vocabularyBias()->tail().empty());
  asr.reset();
  auto bias = asr.vocabularyBias();
  EXPECT_TRUE(bias->tail().empty());
  std::map<std::int64_t, float> offered;
  for (const auto& candidate : bias->candidates()) offered.emplace(candidate.tokenId, candidate.boost);
  EXPECT_EQ(offered, fresh);
}

TEST_F(MultilingualVocabularyTest, AFailedChunkLeavesTheMatchStateAsItWas) {
  DecodingScript script = nearMissScript();
  // A joint prediction after the term was emitted (frame 7 or so) fails.
  script.failOn = {{"joint", 12}};
  auto& asr = loadDecoding(script, kBareStems);
  asr.setCustomVocabulary({CustomVocabularyTerm("w12")});
  EXPECT_ANY_THROW(asr.process(toneChunks(1)));
  EXPECT_TRUE(asr.vocabularyBias()->tail().empty());
  EXPECT_EQ(run({}).text, "w12");
}

}  // namespace
}  // namespace tessaro::test
