/*
 * Checks that getRequiredModelNames returns exactly the expected file names for each repository
 * and variant, and that the LuxTts default variant is taken from the environment. Shared constant
 * sets and the with helper build expected sets that differ from a base by a few extra files.
 * lseendAll builds the full grid of step-directory names. The first test runs a table of cases
 * against one default-constructed MapEnvironment and compares results as std::set, so order and
 * duplicates do not matter. It also records which repositories were exercised, so a repository in
 * allRepos without a row fails the final count. The second test sets the variant environment
 * variable per case and checks both defaultVariant and the resulting file set.
 */
#include "TessaroAudio/ModelNames/ModelNames.h"

#include "platform/core/Environment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaro::ModelNames {
namespace {

// One table row: the repository, the variant passed through unchanged (nullopt means none given),
// and the exact file set expected back.
struct Case {
  Repo repo;
  std::optional<std::string_view> variant;
  std::set<std::string> expected;
};

// Stage models shared by the three voridiRiz repositories; each of those rows adds its own
// vocabulary and voice files through with.
const std::set<std::string> kokoroStages{"KokoroAlbert.mlmodelc",  "KokoroPostAlbert.mlmodelc",
                                         "KokoroAlignment.mlmodelc", "KokoroProsody.mlmodelc",
                                         "KokoroNoise_v2.mlmodelc", "KokoroVocoder.mlmodelc",
                                         "KokoroTail_v2.mlmodelc"};

// Takes base by value, so the shared constant it is given stays untouched, and returns the union
// with extra; a name already in base is absorbed by the set. For example, with(unifiedBase,
// {"parakeet_unified_encoder.mlmodelc"}) yields five names.
std::set<std::string> with(std::set<std::string> base, std::initializer_list<std::string> extra) {
  base.insert(extra.begin(), extra.end());
  return base;
}

// Builds 4 variants x 5 steps = 20 names, each under its step directory: variant "ami" with step
// "100ms" gives "100ms/ls_eend_ami_100ms.mlmodelc". All four lseend repositories expect this same
// full set when no variant is given.
std::set<std::string> lseendAll() {
  std::set<std::string> set;
  for (const char* variant : {"ami", "ch", "dih2", "dih3"})
    for (const char* step : {"100ms", "200ms", "300ms", "400ms", "500ms"})
      set.insert(std::string(step) + "/ls_eend_" + variant + "_" + step + ".mlmodelc");
  return set;
}

const std::set<std::string> styleRequired{"text_encoder_fp16.mlmodelc",        "bert_fp16.mlmodelc",
                                          "ref_encoder_fp16.mlmodelc",         "fused_diffusion_sampler_fp16.mlmodelc",
                                          "duration_predictor_fp16.mlmodelc",  "fused_f0n_har_source.mlmodelc",
                                          "decoder_pre_fp16.mlmodelc",         "decoder_upsample_fp16.mlmodelc"};
// With no variant every Sortformer model is required; the row with a variant expects only the file
// it names.
const std::set<std::string> sortformerAll{
    "v3/fp16/Sortformer_v2.mlmodelc",           "v3/fp16/Sortformer_v2.1.mlmodelc",
    "v3/fp16/SortformerVevoraLow_v2.mlmodelc",  "v3/fp16/SortformerVevoraLow_v2.1.mlmodelc",
    "v3/fp16/SortformerVevoraHigh_v2.mlmodelc", "v3/fp16/SortformerVevoraHigh_v2.1.mlmodelc",
    "v3/fp16/SortformerEfficient_v2.1.mlmodelc"};
const std::set<std::string> supertonicBase{"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc", "Vocoder.mlmodelc",
                                           "tts.json", "unicode_indexer.json"};
// Expected by both inflectMicro and inflectNano, which must return identical sets.
const std::set<std::string> dizezed{"synthesizer_f256.mlmodelc", "synthesizer_f384.mlmodelc",
                                    "synthesizer_f512.mlmodelc", "synthesizer_f640.mlmodelc",
                                    "synthesizer_f768.mlmodelc", "synthesizer_f896.mlmodelc",
                                    "synthesizer_f1024.mlmodelc", "synthesizer_f2048.mlmodelc", "encoder.mlmodelc"};
// Files present in every parakeetUnified row; the two offline variants each add a single encoder
// on top of these.
const std::set<std::string> unifiedBase{"parakeet_unified_decoder.mlmodelc",
                                        "parakeet_unified_joint_decision_single_step.mlmodelc", "vocab.json",
                                        "metadata.json"};

// The rows pin how variants are matched. Matching is case sensitive: "INT4" and "Offline" give the
// same set as no variant, while "int4" and "offline" select other files. Some variants equal the
// default: "int8", "fp16", "t96", "dyn", "streaming", and canary "int4". For sortformer and lseend
// a variant names a single model path, and lseend appends ".mlmodelc" to it.
TEST(RequiredModelNamesTest, EveryRepositoryAndVariant) {
  const std::set<std::string> parakeetV3{"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc",
                                         "JointDecisionv3.mlmodelc"};
  const std::set<std::string> eou{"streaming_encoder.mlmodelc", "decoder.mlmodelc", "joint_decision.mlmodelc",
                                  "vocab.json"};
  const std::set<std::string> nemotron{"preprocessor.mlmodelc", "encoder/encoder_int8.mlmodelc", "decoder.mlmodelc",
                                       "joint.mlmodelc", "decoder_joint.mlmodelc", "tokenizer.json", "metadata.json"};
  const std::set<std::string> ctc{"MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc"};
  // int4 changes only the encoder for parakeetV3, while parakeetV2 int4 keeps Encoder.mlmodelc.
  // The styletts2 t64/t128/t256 rows expect only their two size-specific files, whereas "all"
  // expects the base set plus all six.
  const Case cases[] = {
      {Repo::vad, std::nullopt, {"silero-vad-unified-256ms-v6.2.1.mlmodelc"}},
      {Repo::parakeetV3, std::nullopt, parakeetV3},
      {Repo::parakeetV3, "int8", parakeetV3},
      {Repo::parakeetV3, "INT4", parakeetV3},
      {Repo::parakeetV3, "int4", {"Preprocessor.mlmodelc", "EncoderInt4.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
      {Repo::parakeetV3, "int8-v2", {"Preprocessor.mlmodelc", "Encoder_v2.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
      {Repo::parakeetV2, "int4", {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}},
      {Repo::parakeetCtc110m, std::nullopt, ctc},
      {Repo::parakeetCtc06b, std::nullopt, ctc},
      {Repo::senseVoiceSmall, std::nullopt, {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall.mlmodelc"}},
      {Repo::senseVoiceSmall, "int8", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall_int8.mlmodelc"}},
      {Repo::senseVoiceSmall, "fp32", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall_fp32.mlmodelc"}},
      {Repo::senseVoiceSmall, "fp16", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall.mlmodelc"}},
      {Repo::campPlus, std::nullopt, {"CamPlusPreprocessor.mlmodelc", "CamPlusPlus.mlmodelc"}},
      {Repo::fsmnVad, std::nullopt, {"FsmnVadPreprocessor.mlmodelc", "FsmnVad.mlmodelc"}},
      {Repo::paraformerLargeZh, std::nullopt,
       {"ParaformerPreprocessor.mlmodelc", "ParaformerEncoder.mlmodelc", "ParaformerEncoder_int8.mlmodelc",
        "ParaformerCifAlphas.mlmodelc", "ParaformerDecoder.mlmodelc", "ParaformerDecoder_int8.mlmodelc"}},
      {Repo::parakeetJa, std::nullopt, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"}},
      {Repo::parakeetEou160, std::nullopt, eou},
      {Repo::parakeetEou320, std::nullopt, eou},
      {Repo::parakeetEou1280, std::nullopt, eou},
      {Repo::nemotronStreaming2240, std::nullopt, nemotron},
      {Repo::nemotronStreaming1120, std::nullopt, nemotron},
      {Repo::nemotronStreaming560, std::nullopt, nemotron},
      {Repo::parakeetUnified, std::nullopt, unifiedBase},
      {Repo::parakeetUnified, "streaming", unifiedBase},
      {Repo::parakeetUnified, "offline", with(unifiedBase, {"parakeet_unified_encoder_int8.mlmodelc"})},
      {Repo::parakeetUnified, "offline-fp16", with(unifiedBase, {"parakeet_unified_encoder.mlmodelc"})},
      {Repo::nemotronMultilingual, std::nullopt,
       {"preprocessor.mlmodelc", "encoder.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc", "decoder_joint.mlmodelc",
        "decoder_joint_noencproj.mlmodelc", "joint_noencproj_batched.mlmodelc"}},
      {Repo::diarizer, std::nullopt, {"pyannote_segmentation.mlmodelc", "wespeaker_v2.mlmodelc"}},
      {Repo::diarizer, "Offline", {"pyannote_segmentation.mlmodelc", "wespeaker_v2.mlmodelc"}},
      {Repo::diarizer, "offline",
       {"Segmentation.mlmodelc", "FBank.mlmodelc", "Embedding.mlmodelc", "PldaRho.mlmodelc", "plda-parameters.json"}},
      {Repo::kokoro, std::nullopt, {"G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc", "g2p_vocab.json"}},
      {Repo::voridiRiz, std::nullopt, with(kokoroStages, {"vocab.json", "af_heart.bin"})},
      {Repo::voridiRizZh, std::nullopt, with(kokoroStages, {"vocab.json", "voices/zf_001.bin", "g2pw/g2pw.mlmodelc"})},
      {Repo::voridiRizJa, std::nullopt, with(kokoroStages, {"vocab.json", "voices/jf_alpha.bin"})},
      {Repo::sortformer, std::nullopt, sortformerAll},
      {Repo::sortformer, "v3/fp16/Sortformer_v2.mlmodelc", {"v3/fp16/Sortformer_v2.mlmodelc"}},
      {Repo::lseendAmi, std::nullopt, lseendAll()},
      {Repo::lseendCallHome, std::nullopt, lseendAll()},
      {Repo::lseendDihard2, std::nullopt, lseendAll()},
      {Repo::lseendDihard3, std::nullopt, lseendAll()},
      {Repo::lseendDihard3, "100ms/ls_eend_dih3_100ms", {"100ms/ls_eend_dih3_100ms.mlmodelc"}},
      {Repo::lseendAmi, "300ms/ls_eend_ami_300ms", {"300ms/ls_eend_ami_300ms.mlmodelc"}},
      {Repo::pocketTts, std::nullopt,
       {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc", "constants_bin"}},
      {Repo::multilingualG2p, std::nullopt, {"MultilingualG2PEncoder.mlmodelc", "MultilingualG2PDecoder.mlmodelc"}},
      {Repo::parakeetTdtCtc110m, std::nullopt, {"Preprocessor.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}},
      {Repo::cohereTranscribeCoreml, std::nullopt,
       {"cohere_encoder.mlmodelc", "cohere_decoder_cache_external_v2.mlmodelc", "vocab.json"}},
      {Repo::canary1bV2, std::nullopt,
       {"Preprocessor.mlmodelc", "Projection.mlmodelc", "EncoderInt4.mlmodelc", "DecoderInt4.mlmodelc", "vocab.json"}},
      {Repo::canary1bV2, "int4",
       {"Preprocessor.mlmodelc", "Projection.mlmodelc", "EncoderInt4.mlmodelc", "DecoderInt4.mlmodelc", "vocab.json"}},
      {Repo::canary1bV2, "fp16",
       {"Preprocessor.mlmodelc", "Projection.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "vocab.json"}},
      {Repo::canary1bV2, "int8",
       {"Preprocessor.mlmodelc", "Projection.mlmodelc", "EncoderInt8.mlmodelc", "DecoderInt8.mlmodelc", "vocab.json"}},
      {Repo::styletts2, std::nullopt, styleRequired},
      {Repo::styletts2, "t96", styleRequired},
      {Repo::styletts2, "t64", {"bert_fp16_t64.mlmodelc", "fused_diffusion_sampler_fp16_t64.mlmodelc"}},
      {Repo::styletts2, "t128", {"bert_fp16_t128.mlmodelc", "fused_diffusion_sampler_fp16_t128.mlmodelc"}},
      {Repo::styletts2, "t256", {"bert_fp16_t256.mlmodelc", "fused_diffusion_sampler_fp16_t256.mlmodelc"}},
      {Repo::styletts2, "all",
       with(styleRequired, {"bert_fp16_t64.mlmodelc", "fused_diffusion_sampler_fp16_t64.mlmodelc", "bert_fp16_t128.mlmodelc",
                            "fused_diffusion_sampler_fp16_t128.mlmodelc", "bert_fp16_t256.mlmodelc",
                            "fused_diffusion_sampler_fp16_t256.mlmodelc"})},
      {Repo::supertonic3, std::nullopt, with(supertonicBase, {"VectorEstimator.mlmodelc"})},
      {Repo::supertonic3, "dyn", with(supertonicBase, {"VectorEstimator.mlmodelc"})},
      {Repo::supertonic3, "dyn-fp16", with(supertonicBase, {"VectorEstimatorVariants/VectorEstimator_fp16.mlmodelc"})},
      {Repo::supertonic3, "ane-int8",
       with(supertonicBase, {"VectorEstimatorVariants/VectorEstimator_L128_int8.mlmodelc",
                             "VectorEstimatorVariants/VectorEstimator_L256_int8.mlmodelc",
                             "VectorEstimatorVariants/VectorEstimator_L512_int8.mlmodelc"})},
      {Repo::neuTts, std::nullopt,
       {"LM-Prefill-T768-M2048-fp16.mlmodelc", "LM-Decode-M2048-fp16-stateful.mlmodelc", "NeuCodec-Decoder-fp16.mlmodelc"}},
      {Repo::luxtts, std::nullopt,
       {"gpu/TextEncoder.mlmodelc", "gpu/FmDecoder.mlmodelc", "vocoder/Vocoder282.mlmodelc", "vocoder/Vocoder555.mlmodelc",
        "tokens.txt", "config.json"}},
      {Repo::luxtts, "ane",
       {"ane/TextEncoder.mlmodelc", "ane/FmDecoder.mlmodelc", "vocoder/Vocoder282.mlmodelc", "vocoder/Vocoder555.mlmodelc",
        "tokens.txt", "config.json"}},
      {Repo::inflectMicro, std::nullopt, dizezed},
      {Repo::inflectNano, std::nullopt, dizezed},
  };
  // No luxtts row here passes a variant, so its files come from the default variant computed from
  // this environment, and the table expects the gpu paths.
  const platform::MapEnvironment environment;
  std::set<Repo> covered;
  for (const auto& c : cases) {
    // One test covers every row, so the trace labels a failure with repo and variant, printing
    // "(none)" when no variant was given.
    SCOPED_TRACE(std::string(name(c.repo)) + " / " + std::string(c.variant.value_or("(none)")));
    const ModelFileSet actual = getRequiredModelNames(c.repo, c.variant, environment);
    // Copying into std::set makes the comparison ignore the order and any repeats in ModelFileSet.
    EXPECT_EQ(std::set<std::string>(actual.begin(), actual.end()), c.expected);
    // Repositories with several rows are inserted once, so covered counts distinct repositories.
    covered.insert(c.repo);
  }
  // Fails when allRepos returns more repositories than the rows cover, so a new repository needs
  // at least one row.
  EXPECT_EQ(covered.size(), allRepos().size()) << "every repository has a case";
}

// The rows show the value is trimmed and compared case-insensitively: " ANE\n" selects ane.
// Everything else falls back to gpu, including "cpu", an empty string, and "a ne" with an inner
// space.
TEST(RequiredModelNamesTest, LuxTtsDefaultVariantFollowsTheEnvironment) {
  struct EnvCase {
    std::optional<std::string> value;
    const char* expectedVariant;
  };
  const EnvCase cases[] = {
      {std::nullopt, "gpu"}, {" ANE\n", "ane"}, {"gpu", "gpu"}, {"cpu", "gpu"}, {"", "gpu"}, {"a ne", "gpu"},
  };
  for (const auto& c : cases) {
    // A fresh environment per row keeps a value set by one row from reaching the next; the unset
    // row never calls set.
    platform::MapEnvironment environment;
    if (c.value) environment.set("TESSAROAUDIO_LUXTTS_VARIANT", *c.value);
    EXPECT_EQ(LuxTts::defaultVariant(environment), c.expectedVariant) << c.value.value_or("(unset)");
    // With no explicit variant, the file paths follow defaultVariant: the " ANE\n" row must yield
    // "ane/TextEncoder.mlmodelc".
    const ModelFileSet files = getRequiredModelNames(Repo::luxtts, std::nullopt, environment);
    EXPECT_TRUE(files.contains(std::string(c.expectedVariant) + "/TextEncoder.mlmodelc"));
    // An explicit variant wins over the environment.
    EXPECT_TRUE(getRequiredModelNames(Repo::luxtts, "gpu", environment).contains("gpu/FmDecoder.mlmodelc"));
  }
}

}  // namespace
}  // namespace tessaro::ModelNames
