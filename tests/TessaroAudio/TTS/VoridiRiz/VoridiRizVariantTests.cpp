/*
 * Tests the fixed tables behind VoridiRiz. Each variant's raw name, repository, default voice and
 * voice folder layout are checked, as are the constants that must agree with one another. The
 * stages are checked for their order, raw names and bundle names. Stage timings and the synthesis
 * result are checked for their sums and duration.
 */
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVariant.h"

#include "TessaroAudio/ModelNames/G2PModelNames.h"
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizStage.h"
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizSynthesisResult.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizConstants.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaro {
namespace {

TEST(VoridiRizVariantTest, RawValuesParseExactlyAndNameTheirRepositoryAndVoice) {
  struct Row {
    VoridiRizVariant variant;
    const char* raw;
    Repo repo;
    const char* voice;
    bool voicesSubdir;
  };
  // Only English keeps voices at the repo root; the other two use a voices subfolder.
  const Row rows[] = {{VoridiRizVariant::english, "english", Repo::voridiRiz, "af_heart", false},
                      {VoridiRizVariant::mandarin, "mandarin", Repo::voridiRizZh, "zf_001", true},
                      {VoridiRizVariant::japanese, "japanese", Repo::voridiRizJa, "jf_alpha", true}};
  for (const auto& row : rows) {
    EXPECT_EQ(VoridiRizVariants::rawValue(row.variant), row.raw);
    EXPECT_EQ(VoridiRizVariants::fromRawValue(row.raw), row.variant);
    EXPECT_EQ(VoridiRizVariants::repo(row.variant), row.repo);
    EXPECT_EQ(VoridiRizVariants::defaultVoice(row.variant), row.voice);
    EXPECT_EQ(VoridiRizVariants::useVoicesSubdir(row.variant), row.voicesSubdir);
  }
  // Parsing is exact: case, abbreviations, an empty string and a trailing space all fail.
  for (const char* text : {"English", "en", "MANDARIN", "", "japanese "}) {
    EXPECT_EQ(VoridiRizVariants::fromRawValue(text), std::nullopt) << text;
  }
}

TEST(VoridiRizVariantTest, ConstantsAgreeWithEachOther) {
  // The voice pack holds rows × cols floats, 130560, the size the voice pack test requires.
  EXPECT_EQ(VoridiRizConstants::voicePackRows * VoridiRizConstants::voicePackCols, 130560);
  // The extra two tokens are the zero ids that encoding adds at each end of the phoneme sequence.
  EXPECT_EQ(VoridiRizConstants::maxInputTokens, VoridiRizConstants::maxPhonemeLength + 2);
  // Remote and local file names are equal, so each asset is stored under the name it is downloaded
  // as.
  EXPECT_EQ(VoridiRizConstants::g2pPinyinPhrasesRemoteFile, VoridiRizConstants::g2pPinyinPhrasesFile);
  EXPECT_EQ(VoridiRizConstants::g2pPinyinSingleRemoteFile, VoridiRizConstants::g2pPinyinSingleFile);
  EXPECT_EQ(VoridiRizConstants::jiebaHmmStartRemoteFile, VoridiRizConstants::jiebaHmmStartFile);
  EXPECT_EQ(VoridiRizConstants::jiebaHmmTransRemoteFile, VoridiRizConstants::jiebaHmmTransFile);
  EXPECT_EQ(VoridiRizConstants::jiebaHmmEmitRemoteFile, VoridiRizConstants::jiebaHmmEmitFile);
  EXPECT_EQ(VoridiRizConstants::g2pwVocabRemoteFile, VoridiRizConstants::g2pwVocabFile);
  EXPECT_EQ(VoridiRizConstants::g2pwPolyphonicCharsRemoteFile, VoridiRizConstants::g2pwPolyphonicCharsFile);
}

TEST(VoridiRizStageTest, StagesRunInOrderAndTheirBundlesAreTheRequiredModels) {
  const char* raws[] = {"albert", "postAlbert", "alignment", "prosody", "noise", "vocoder", "tail"};
  const char* bundles[] = {"KokoroAlbert.mlmodelc", "KokoroPostAlbert.mlmodelc", "KokoroAlignment.mlmodelc",
                           "KokoroProsody.mlmodelc", "KokoroNoise_v2.mlmodelc", "KokoroVocoder.mlmodelc",
                           "KokoroTail_v2.mlmodelc"};
  // The stage bundle names are collected into a set to compare against the required model list.
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < VoridiRizStages::allCases.size(); ++i) {
    const VoridiRizStage stage = VoridiRizStages::allCases[i];
    EXPECT_EQ(VoridiRizStages::rawValue(stage), raws[i]);
    EXPECT_EQ(VoridiRizStages::fromRawValue(raws[i]), stage);
    EXPECT_EQ(VoridiRizStages::bundleName(stage), bundles[i]);
    names.emplace(VoridiRizStages::bundleName(stage));
  }
  // The seven stage bundles are exactly the required model set, with none missing or extra.
  EXPECT_EQ(names, ModelNames::VoridiRiz::requiredCoreMLModels());
  // The stage raw-name parsing is case-sensitive too.
  EXPECT_EQ(VoridiRizStages::fromRawValue("PostAlbert"), std::nullopt);
}

TEST(VoridiRizStageTest, TimingsSumInStageOrderAndResultsKnowTheirDuration) {
  VoridiRizStageTimings timings;
  EXPECT_EQ(timings.totalMs(), 0.0);
  // Fields are in stage order; seven stages at 1.5 ms sum to 10.5.
  timings = {1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5};
  EXPECT_EQ(timings.totalMs(), 10.5);
  VoridiRizStageTimings other = timings;
  other.tail = 2;
  EXPECT_NE(other, timings);
  const VoridiRizSynthesisResult result(std::vector<float>(48000), 24000, 12, 90, timings, {0, 5, 0}, {3});
  // 48000 samples at 24000 Hz give 2.0 seconds.
  EXPECT_EQ(result.durationSeconds(), 2.0);
  EXPECT_EQ(result.inputIds, (std::vector<int32_t>{0, 5, 0}));
  EXPECT_EQ(result.predictedDurations, (std::vector<int32_t>{3}));
  EXPECT_EQ(result.timings, timings);
}

}  // namespace
}  // namespace tessaro
