/*
 * Pins the model catalogue's names. It covers the raw values and file names of the encoder
 * precisions, and the Sortformer variants with their files, presets, bundles and compatibility
 * rules. It also covers the default SortformerConfig, the LSEEND variants and step sizes, and the
 * file names composed for several other model families. Expected names are written out in full, so
 * a renamed file or a reordered variant fails here. Sets of required files are compared as
 * std::set, so their order does not matter.
 */
#include "TessaroAudio/Diarizer/Sortformer/SortformerConfig.h"
#include "TessaroAudio/ModelNames/ModelNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaro::ModelNames {
namespace {

// Copies a file set into a sorted set of strings, so comparisons ignore order.
std::set<std::string> plain(const ModelFileSet& set) { return {set.begin(), set.end()}; }

TEST(ModelFamilyNamesTest, ParakeetEncoderPrecisionRawValuesAndFiles) {
  const std::tuple<const char*, ParakeetEncoderPrecision, const char*> rows[] = {
      {"int8", ParakeetEncoderPrecision::int8, "Encoder.mlmodelc"},
      {"int8-v2", ParakeetEncoderPrecision::int8V2, "Encoder_v2.mlmodelc"},
      {"int4", ParakeetEncoderPrecision::int4, "EncoderInt4.mlmodelc"},
  };
  for (const auto& [raw, precision, file] : rows) {
    EXPECT_EQ(parakeetEncoderPrecisionFromRawValue(raw), precision);
    EXPECT_EQ(rawValue(precision), raw);
    EXPECT_EQ(encoderFileName(precision), file);
  }
  // Raw values must match exactly. A different case, a missing hyphen, the empty string and a
  // precision of another family are all refused.
  for (const char* text : {"INT8", "int8v2", "", "fp16"})
    EXPECT_EQ(parakeetEncoderPrecisionFromRawValue(text), std::nullopt) << text;
}

TEST(ModelFamilyNamesTest, SortformerVariantsFilesAndPresets) {
  using namespace Sortformer;
  struct Row {
    Variant variant;
    const char* name;
    int chunkLen, rightContext, fifoLen, updatePeriod;
  };
  // The variants in catalogue order, with their names and preset chunk, right context, queue and
  // period.
  const Row rows[] = {
      {Variant::fastV2, "Sortformer_v2", 6, 7, 40, 31},
      {Variant::fastV2_1, "Sortformer_v2.1", 6, 7, 40, 31},
      {Variant::balancedV2, "SortformerVevoraLow_v2", 6, 7, 188, 144},
      {Variant::balancedV2_1, "SortformerVevoraLow_v2.1", 6, 7, 188, 144},
      {Variant::highContextV2, "SortformerVevoraHigh_v2", 340, 40, 40, 340},
      {Variant::highContextV2_1, "SortformerVevoraHigh_v2.1", 340, 40, 40, 340},
      {Variant::efficientV2_1, "SortformerEfficient_v2.1", 25, 7, 40, 31},
  };
  // allVariants must list the same variants in this order.
  ASSERT_EQ(allVariants.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(allVariants[i], row.variant);
    EXPECT_EQ(name(row.variant), row.name);
    // File names take the form v3/<precision>/<name>.mlmodelc, with fp16 when no precision is
    // given.
    EXPECT_EQ(fileName(row.variant), std::string("v3/fp16/") + row.name + ".mlmodelc");
    EXPECT_EQ(fileName(row.variant, ModelPrecision::palettized), std::string("v3/palettized/") + row.name + ".mlmodelc");

    const SortformerConfig config = defaultConfiguration(row.variant);
    EXPECT_EQ(config.modelVariant, row.variant);
    EXPECT_EQ(config.precision, ModelPrecision::fp16);
    EXPECT_EQ(config.chunkLen, row.chunkLen);
    EXPECT_EQ(config.chunkLeftContext, 1);
    EXPECT_EQ(config.chunkRightContext, row.rightContext);
    EXPECT_EQ(config.fifoLen, row.fifoLen);
    EXPECT_EQ(config.spkcacheLen, 188);
    EXPECT_EQ(config.spkcacheUpdatePeriod, row.updatePeriod);
    EXPECT_EQ(config.numSpeakers, 4);
    EXPECT_EQ(config.melFeatures, 128);
    EXPECT_FLOAT_EQ(config.minPosScoresRate, 0.5f);
    EXPECT_TRUE(isCompatible(row.variant, config));
    // A config's bundle is the file of its variant at its precision.
    EXPECT_EQ(bundle(config), fileName(row.variant));

    SortformerConfig changed = config;
    // A queue one frame longer or a cache one frame shorter is refused.
    changed.fifoLen += 1;
    EXPECT_FALSE(isCompatible(row.variant, changed));
    changed = config;
    changed.spkcacheLen = 187;
    EXPECT_FALSE(isCompatible(row.variant, changed));
    // Moving a frame from the chunk to the right context keeps the model input the same size.
    changed = config;
    changed.chunkLen -= 1;
    changed.chunkRightContext += 1;
    EXPECT_TRUE(isCompatible(row.variant, changed));
    // One more frame of right context adds 8 mel frames to the input, so it is refused.
    changed.chunkRightContext += 1;
    EXPECT_FALSE(isCompatible(row.variant, changed));
  }
  // Another variant's preset is refused, e.g. balancedV2's queue of 188 against fastV2.
  EXPECT_FALSE(isCompatible(Variant::fastV2, defaultConfiguration(Variant::balancedV2)));
  EXPECT_FALSE(isCompatible(Variant::efficientV2_1, defaultConfiguration(Variant::fastV2)));

  // A config without a variant has no bundle.
  SortformerConfig noVariant;
  EXPECT_EQ(bundle(noVariant), std::nullopt);
  SortformerConfig palettized = defaultConfiguration(Variant::balancedV2);
  palettized.precision = ModelPrecision::palettized;
  EXPECT_EQ(bundle(palettized), "v3/palettized/SortformerVevoraLow_v2.mlmodelc");
  // The default variant's bundle is the catalogue's default bundle.
  EXPECT_EQ(bundle(defaultVariant), defaultBundle);
  EXPECT_EQ(offlineBundle(ModelPrecision::palettized), "v3/palettized/SortformerOffline_v2.1.mlmodelc");
  EXPECT_EQ(modelPrecisionFromRawValue("palettized"), ModelPrecision::palettized);
  EXPECT_EQ(modelPrecisionFromRawValue("FP16"), std::nullopt);
  // Seven required models, as many as there are rows in the variant table.
  EXPECT_EQ(requiredModels().size(), 7u);
}

// A plain SortformerConfig has the queue and period of the fast presets but no variant.
TEST(ModelFamilyNamesTest, SortformerConfigDefaults) {
  const SortformerConfig config;
  EXPECT_EQ(config.modelVariant, std::nullopt);
  EXPECT_EQ(config.fifoLen, 40);
  EXPECT_EQ(config.spkcacheUpdatePeriod, 31);
  EXPECT_FLOAT_EQ(config.silenceThreshold, 0.2f);
  EXPECT_FLOAT_EQ(config.predScoreThreshold, 0.25f);
  EXPECT_FLOAT_EQ(config.weakBoostRate, 1.5f);
  EXPECT_EQ(config.maxIndex, 99999);
}

TEST(ModelFamilyNamesTest, LseendVariantsStepsAndRepositories) {
  using namespace LSEEND;
  // Only known step counts map to a step size: 3 gives 300 ms, while 0 and 6 give nothing.
  EXPECT_EQ(stepSizeFromRawValue(0), std::nullopt);
  EXPECT_EQ(stepSizeFromRawValue(6), std::nullopt);
  EXPECT_EQ(stepSizeFromRawValue(3), StepSize::step300ms);
  const std::tuple<Variant, const char*, Repo> rows[] = {
      {Variant::ami, "ls_eend_ami", Repo::lseendAmi},
      {Variant::callhome, "ls_eend_ch", Repo::lseendCallHome},
      {Variant::dihard2, "ls_eend_dih2", Repo::lseendDihard2},
      {Variant::dihard3, "ls_eend_dih3", Repo::lseendDihard3},
  };
  for (const auto& [variant, variantName, repository] : rows) {
    EXPECT_EQ(name(variant), variantName);
    EXPECT_EQ(repo(variant), repository);
  }
  // A step size adds a suffix to the name and names the folder holding the file.
  EXPECT_EQ(name(Variant::ami, StepSize::step300ms), "ls_eend_ami_300ms");
  EXPECT_EQ(fileName(Variant::ami, StepSize::step300ms), "300ms/ls_eend_ami_300ms.mlmodelc");
  // The default bundle is a single file, the dih3 variant at the 100 ms step.
  EXPECT_EQ(defaultBundle(), std::vector<std::string>{"100ms/ls_eend_dih3_100ms.mlmodelc"});
  EXPECT_EQ(requiredModels().size(), 20u);
}

TEST(ModelFamilyNamesTest, ComposedFileNames) {
  // The given number is embedded in the file name.
  EXPECT_EQ(Dizezed::synthesizerFile(384), "synthesizer_f384.mlmodelc");
  EXPECT_TRUE(StyleTTS2::bucketModels(96).empty());
  EXPECT_EQ(StyleTTS2::allModels().size(), 14u);
  // With neither precision nor length, the base estimator file is used. A length moves it into the
  // variants folder as _L<length>, and a precision adds its own suffix after that.
  EXPECT_EQ(Supertonic3::vectorEstimatorFileFor(std::nullopt, std::nullopt), "VectorEstimator.mlmodelc");
  EXPECT_EQ(Supertonic3::vectorEstimatorFileFor(std::nullopt, 256),
            "VectorEstimatorVariants/VectorEstimator_L256.mlmodelc");
  EXPECT_EQ(Supertonic3::vectorEstimatorFileFor("int8", 128),
            "VectorEstimatorVariants/VectorEstimator_L128_int8.mlmodelc");
  EXPECT_EQ(Supertonic3::vectorEstimatorName("fp16", std::nullopt), "VectorEstimator_fp16");
  EXPECT_EQ(plain(Supertonic3::requiredFiles()),
            (std::set<std::string>{"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc", "VectorEstimator.mlmodelc",
                                   "Vocoder.mlmodelc", "tts.json", "unicode_indexer.json"}));
  // The named streaming encoder constants are picked by precision for the "70_13_13" layout.
  EXPECT_EQ(ParakeetUnified::streamingEncoderFile(UnifiedEncoderPrecision::int8, "70_13_13"),
            ParakeetUnified::streamingEncoderInt8File);
  EXPECT_EQ(ParakeetUnified::streamingEncoderFile(UnifiedEncoderPrecision::fp16, "70_13_13"),
            ParakeetUnified::streamingEncoderFp16File);
  EXPECT_EQ(ParakeetUnified::offlineEncoderFile(UnifiedEncoderPrecision::fp16), "parakeet_unified_encoder.mlmodelc");
  EXPECT_EQ(plain(CohereTranscribe::requiredModelsLegacy()),
            (std::set<std::string>{"cohere_encoder.mlmodelc", "cohere_decoder_cache_external.mlmodelc", "vocab.json"}));
  EXPECT_EQ(LuxTts::textEncoderFile("ane"), "ane/TextEncoder.mlmodelc");
}

// The gpu placement uses its own prefill and step files. The ane placement needs the same five
// files for both precisions, and aneState needs only three.
TEST(ModelFamilyNamesTest, PocketTtsSetsByPlacement) {
  using P = PocketTtsModelPlacement;
  EXPECT_EQ(plain(PocketTTS::requiredModels(PocketTtsPrecision::int8, P::gpu)),
            (std::set<std::string>{"cond_prefill.mlmodelc", "flowlm_stepv2.mlmodelc", "flow_decoder_fused.mlmodelc",
                                   "mimi_decoder.mlmodelc", "constants_bin"}));
  const std::set<std::string> ane{"cond_prefill_ane.mlmodelc", "flowlm_step_ane.mlmodelc",
                                  "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc", "constants_bin"};
  EXPECT_EQ(plain(PocketTTS::requiredModels(PocketTtsPrecision::int8, P::ane)), ane);
  EXPECT_EQ(plain(PocketTTS::requiredModels(PocketTtsPrecision::fp16, P::ane)), ane);
  EXPECT_EQ(plain(PocketTTS::requiredModels(PocketTtsPrecision::fp16, P::aneState)),
            (std::set<std::string>{"pocket_state.mlmodelc", "mimi_decoder.mlmodelc", "constants_bin"}));
  // With default arguments, the set equals the fp16 set at the default placement.
  EXPECT_EQ(PocketTTS::requiredModels(), PocketTTS::requiredModels(PocketTtsPrecision::fp16));
}

}  // namespace
}  // namespace tessaro::ModelNames
