/*
 * Declares the file and directory names of the PocketTTS, StyleTTS2, Supertonic3, Dizezed, LuxTts
 * and NeuTts model sets, along with the functions that assemble them. Most namespaces pair bare
 * model names with the same names plus ".mlmodelc". The set builders use the file forms, except
 * that Supertonic3 builds estimator names from the bare vectorEstimator. Some sets are fixed and
 * returned by reference; others vary with a precision, placement, token bucket or variant string.
 * The LuxTts functions read the shared process environment unless another Environment is passed.
 */
#pragma once
// File names of the speech-synthesis model sets.

#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsModelPlacement.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsPrecision.h"
#include "platform/core/Environment.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::ModelNames {

namespace PocketTTS {
// Bare model names; each *File constant below is one of these plus ".mlmodelc".
inline constexpr std::string_view condStep = "cond_step";
inline constexpr std::string_view condPrefill = "cond_prefill";
inline constexpr std::string_view condPrefillAne = "cond_prefill_ane";
inline constexpr std::string_view flowlmStep = "flowlm_step";
inline constexpr std::string_view flowlmStepV2 = "flowlm_stepv2";
inline constexpr std::string_view flowlmStepAne = "flowlm_step_ane";
inline constexpr std::string_view flowDecoder = "flow_decoder";
inline constexpr std::string_view flowDecoderFused = "flow_decoder_fused";
inline constexpr std::string_view pocketState = "pocket_state";
inline constexpr std::string_view mimiDecoder = "mimi_decoder";
inline constexpr std::string_view mimiEncoder = "mimi_encoderv2";
inline constexpr std::string_view mimiEncoderV3 = "mimi_encoderv3";
inline constexpr std::string_view condStepFile = "cond_step.mlmodelc";
inline constexpr std::string_view condPrefillFile = "cond_prefill.mlmodelc";
inline constexpr std::string_view condPrefillAneFile = "cond_prefill_ane.mlmodelc";
inline constexpr std::string_view flowlmStepFile = "flowlm_step.mlmodelc";
inline constexpr std::string_view flowlmStepV2File = "flowlm_stepv2.mlmodelc";
inline constexpr std::string_view flowlmStepAneFile = "flowlm_step_ane.mlmodelc";
inline constexpr std::string_view flowDecoderFile = "flow_decoder.mlmodelc";
inline constexpr std::string_view flowDecoderFusedFile = "flow_decoder_fused.mlmodelc";
inline constexpr std::string_view pocketStateFile = "pocket_state.mlmodelc";
inline constexpr std::string_view mimiDecoderFile = "mimi_decoder.mlmodelc";
inline constexpr std::string_view mimiEncoderFile = "mimi_encoderv2.mlmodelc";
inline constexpr std::string_view mimiEncoderV3File = "mimi_encoderv3.mlmodelc";
// A directory rather than a model bundle, yet every PocketTTS set lists it alongside the models.
inline constexpr std::string_view constantsBinDir = "constants_bin";
inline constexpr std::string_view speakerProjWeightFile = "speaker_proj_weight.bin";
inline constexpr std::string_view encoderRecoverPinvFile = "encoder_recover_pinv.bin";
namespace StateFunction {
inline constexpr std::string_view writeState = "write_state";
inline constexpr std::string_view prefill = "prefill";
inline constexpr std::string_view generate = "generate";
}  // namespace StateFunction
// fp16 → "flowlm_step.mlmodelc", int8 → "flowlm_stepv2.mlmodelc".
std::string_view flowlmStepFileFor(PocketTtsPrecision precision);
// The precision matters for the GPU placement only.
ModelFileSet requiredModels(PocketTtsPrecision precision, PocketTtsModelPlacement placement = PocketTtsModelPlacement::gpu);
// The fp16 GPU set, built once and shared.
const ModelFileSet& requiredModels();
}  // namespace PocketTTS

namespace StyleTTS2 {
// Every StyleTTS2 name carries the fp16 suffix except fusedF0nHarSource.
inline constexpr std::string_view textEncoder = "text_encoder_fp16";
inline constexpr std::string_view bert = "bert_fp16";
inline constexpr std::string_view refEncoder = "ref_encoder_fp16";
inline constexpr std::string_view fusedDiffusionSampler = "fused_diffusion_sampler_fp16";
inline constexpr std::string_view durationPredictor = "duration_predictor_fp16";
inline constexpr std::string_view fusedF0nHarSource = "fused_f0n_har_source";
inline constexpr std::string_view decoderPre = "decoder_pre_fp16";
inline constexpr std::string_view decoderUpsample = "decoder_upsample_fp16";
inline constexpr std::string_view textEncoderFile = "text_encoder_fp16.mlmodelc";
inline constexpr std::string_view bertFile = "bert_fp16.mlmodelc";
inline constexpr std::string_view refEncoderFile = "ref_encoder_fp16.mlmodelc";
inline constexpr std::string_view fusedDiffusionSamplerFile = "fused_diffusion_sampler_fp16.mlmodelc";
inline constexpr std::string_view durationPredictorFile = "duration_predictor_fp16.mlmodelc";
inline constexpr std::string_view fusedF0nHarSourceFile = "fused_f0n_har_source.mlmodelc";
inline constexpr std::string_view decoderPreFile = "decoder_pre_fp16.mlmodelc";
inline constexpr std::string_view decoderUpsampleFile = "decoder_upsample_fp16.mlmodelc";
// Token-bucket files: bucketModels returns the bert and sampler pair of one bucket.
inline constexpr std::string_view bertT64File = "bert_fp16_t64.mlmodelc";
inline constexpr std::string_view bertT128File = "bert_fp16_t128.mlmodelc";
inline constexpr std::string_view bertT256File = "bert_fp16_t256.mlmodelc";
inline constexpr std::string_view fusedDiffusionSamplerT64File = "fused_diffusion_sampler_fp16_t64.mlmodelc";
inline constexpr std::string_view fusedDiffusionSamplerT128File = "fused_diffusion_sampler_fp16_t128.mlmodelc";
inline constexpr std::string_view fusedDiffusionSamplerT256File = "fused_diffusion_sampler_fp16_t256.mlmodelc";
// The eight unbucketed models, built once.
const ModelFileSet& requiredModels();
// requiredModels() and the six token-bucket files.
const ModelFileSet& allModels();
// The two files of the 64-, 128- or 256-token bucket; empty for any other size.
ModelFileSet bucketModels(int tokens);
}  // namespace StyleTTS2

namespace Supertonic3 {
inline constexpr std::string_view textEncoder = "TextEncoder";
inline constexpr std::string_view durationPredictor = "DurationPredictor";
// The base of every name vectorEstimatorName builds.
inline constexpr std::string_view vectorEstimator = "VectorEstimator";
inline constexpr std::string_view vocoder = "Vocoder";
inline constexpr std::string_view textEncoderFile = "TextEncoder.mlmodelc";
inline constexpr std::string_view durationPredictorFile = "DurationPredictor.mlmodelc";
inline constexpr std::string_view vectorEstimatorFile = "VectorEstimator.mlmodelc";
inline constexpr std::string_view vocoderFile = "Vocoder.mlmodelc";
inline constexpr std::string_view configFile = "tts.json";
inline constexpr std::string_view unicodeIndexerFile = "unicode_indexer.json";
// Holds each estimator file built with a precision suffix or a bucket.
inline constexpr std::string_view variantsSubdir = "VectorEstimatorVariants";
// Buckets of the ANE estimator files; an "ane-" variant needs one file for each, three in all.
inline constexpr std::array<int, 3> aneBuckets{128, 256, 512};
// The four models, with the plain estimator.
const ModelFileSet& requiredModels();
// requiredModels plus the two companion JSON files, which is the same set as
// requiredFiles(std::nullopt).
const ModelFileSet& requiredFiles();
// Every model except the vector estimator.
const ModelFileSet& sharedModelFiles();
// The config and Unicode indexer JSON files.
const ModelFileSet& companionFiles();
// "VectorEstimator" [+ "_L" + bucket] [+ "_" + suffix].
std::string vectorEstimatorName(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket);
// The name + ".mlmodelc", inside "VectorEstimatorVariants/" unless both are absent.
std::string vectorEstimatorFileFor(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket);
// "dyn-<suffix>": one dynamic estimator; "ane-<suffix>": one per bucket; else the plain one.
ModelFileSet requiredFiles(std::optional<std::string_view> veVariant);
}  // namespace Supertonic3

namespace Dizezed {
inline constexpr std::string_view encoderFile = "encoder.mlmodelc";
std::string synthesizerFile(int frames);  // "synthesizer_f384.mlmodelc"
// Synthesizers for eight frame sizes plus encoderFile.
const ModelFileSet& requiredModels();
}  // namespace Dizezed

namespace LuxTts {
// The only values variantOverride accepts; "gpu" is also defaultVariant's fallback.
inline constexpr std::string_view gpuVariant = "gpu";
inline constexpr std::string_view aneVariant = "ane";
inline constexpr std::string_view tokensFile = "tokens.txt";
inline constexpr std::string_view configFile = "config.json";
// The vocoders sit outside the per-variant directories and are required for every variant.
inline constexpr std::string_view vocoder282File = "vocoder/Vocoder282.mlmodelc";
inline constexpr std::string_view vocoder555File = "vocoder/Vocoder555.mlmodelc";
// Name of the environment variable that can choose the variant.
inline constexpr const char* variantVariable = "TESSAROAUDIO_LUXTTS_VARIANT";
// The variable trimmed and lower-cased when it is "gpu" or "ane"; read at
// every call; any other value is ignored.
std::optional<std::string> variantOverride(const platform::Environment& environment = platform::ProcessEnvironment::shared());
// variantOverride's value, or "gpu" when it gives none.
std::string defaultVariant(const platform::Environment& environment = platform::ProcessEnvironment::shared());
std::string textEncoderFile(std::string_view variant);  // variant + "/TextEncoder.mlmodelc"
std::string fmDecoderFile(std::string_view variant);    // variant + "/FmDecoder.mlmodelc"
// An explicit variant wins, unchecked; otherwise defaultVariant decides.
ModelFileSet requiredFiles(std::optional<std::string_view> variant,
                           const platform::Environment& environment = platform::ProcessEnvironment::shared());
}  // namespace LuxTts

namespace NeuTts {
// The three files that requiredModels lists.
inline constexpr std::string_view prefillFile = "LM-Prefill-T768-M2048-fp16.mlmodelc";
inline constexpr std::string_view decodeFile = "LM-Decode-M2048-fp16-stateful.mlmodelc";
inline constexpr std::string_view codecFile = "NeuCodec-Decoder-fp16.mlmodelc";
inline constexpr std::string_view tokenizerFile = "tokenizer.json";
// The tokenizer is fetched separately and is not part of the set.
const ModelFileSet& requiredModels();
}  // namespace NeuTts

}  // namespace tessaro::ModelNames
