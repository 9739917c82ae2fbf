/*
 * Builds the file sets each speech-synthesis model family needs from the names declared beside
 * them. Fixed sets are function-local statics built on first call and returned by reference, so
 * all callers share one instance. Sets that depend on a precision, placement, token bucket or
 * variant are built fresh and returned by value. Variant strings are parsed here: Supertonic3
 * reads a "dyn-" or "ane-" prefix, and LuxTts falls back on an environment variable when no
 * variant is given.
 */
#include "TessaroAudio/ModelNames/TtsModelNames.h"

#include <algorithm>
#include <cctype>

namespace tessaro::ModelNames {

namespace PocketTTS {
// Only int8 selects the v2 step model; every other precision gets the fp16 file.
std::string_view flowlmStepFileFor(PocketTtsPrecision precision) {
  return precision == PocketTtsPrecision::int8 ? flowlmStepV2File : flowlmStepFile;
}
// The GPU and ANE placements differ in their prefill and step models. aneState replaces those two
// and the flow decoder with the single stateful file. The precision is consulted only on the GPU
// path.
ModelFileSet requiredModels(PocketTtsPrecision precision, PocketTtsModelPlacement placement) {
  switch (placement) {
    case PocketTtsModelPlacement::gpu:
      return {std::string(condPrefillFile), std::string(flowlmStepFileFor(precision)),
              std::string(flowDecoderFusedFile), std::string(mimiDecoderFile), std::string(constantsBinDir)};
    case PocketTtsModelPlacement::ane:
      return {std::string(condPrefillAneFile), std::string(flowlmStepAneFile), std::string(flowDecoderFusedFile),
              std::string(mimiDecoderFile), std::string(constantsBinDir)};
    case PocketTtsModelPlacement::aneState:
      return {std::string(pocketStateFile), std::string(mimiDecoderFile), std::string(constantsBinDir)};
  }
  // Reached only for a placement that matches no case, and returns an empty set.
  return {};
}
const ModelFileSet& requiredModels() {
  // The default set is the fp16 GPU one.
  static const ModelFileSet set = requiredModels(PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu);
  return set;
}
}  // namespace PocketTTS

namespace StyleTTS2 {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(textEncoderFile),       std::string(bertFile),
                                std::string(refEncoderFile),        std::string(fusedDiffusionSamplerFile),
                                std::string(durationPredictorFile), std::string(fusedF0nHarSourceFile),
                                std::string(decoderPreFile),        std::string(decoderUpsampleFile)};
  return set;
}
const ModelFileSet& allModels() {
  // Eight base files plus two per bucket give fourteen entries.
  static const ModelFileSet set = [] {
    ModelFileSet result = requiredModels();
    for (int tokens : {64, 128, 256}) result.merge(bucketModels(tokens));
    return result;
  }();
  return set;
}
ModelFileSet bucketModels(int tokens) {
  switch (tokens) {
    case 64: return {std::string(bertT64File), std::string(fusedDiffusionSamplerT64File)};
    case 128: return {std::string(bertT128File), std::string(fusedDiffusionSamplerT128File)};
    case 256: return {std::string(bertT256File), std::string(fusedDiffusionSamplerT256File)};
    // Any size other than 64, 128 or 256 yields an empty set.
    default: return {};
  }
}
}  // namespace StyleTTS2

namespace Supertonic3 {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(textEncoderFile), std::string(durationPredictorFile),
                                std::string(vectorEstimatorFile), std::string(vocoderFile)};
  return set;
}
const ModelFileSet& requiredFiles() {
  static const ModelFileSet set = [] {
    ModelFileSet result = requiredModels();
    // A copy is merged, so the cached companion set is left as it is.
    result.merge(ModelFileSet(companionFiles()));
    return result;
  }();
  return set;
}
const ModelFileSet& sharedModelFiles() {
  // The vector estimator is left out because requiredFiles(veVariant) picks that file per variant.
  static const ModelFileSet set{std::string(textEncoderFile), std::string(durationPredictorFile),
                                std::string(vocoderFile)};
  return set;
}
const ModelFileSet& companionFiles() {
  static const ModelFileSet set{std::string(configFile), std::string(unicodeIndexerFile)};
  return set;
}
std::string vectorEstimatorName(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket) {
  // The bucket comes before the suffix: suffix "int8" with bucket 256 gives
  // "VectorEstimator_L256_int8".
  std::string result(vectorEstimator);
  if (bucket) result += "_L" + std::to_string(*bucket);
  if (precisionSuffix) result += "_" + std::string(*precisionSuffix);
  return result;
}
std::string vectorEstimatorFileFor(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket) {
  const std::string file = vectorEstimatorName(precisionSuffix, bucket) + ".mlmodelc";
  // Only the plain estimator sits at the top level; any suffix or bucket moves the file into
  // VectorEstimatorVariants.
  if (!precisionSuffix && !bucket) return file;
  return std::string(variantsSubdir) + "/" + file;
}
ModelFileSet requiredFiles(std::optional<std::string_view> veVariant) {
  ModelFileSet set = sharedModelFiles();
  set.insert(companionFiles().begin(), companionFiles().end());
  // substr(4) drops the four-character prefix, so "dyn-fp16" gives
  // "VectorEstimatorVariants/VectorEstimator_fp16.mlmodelc". A bare "dyn-" still matches, with an
  // empty suffix, and gives "VectorEstimator_".
  if (veVariant && veVariant->starts_with("dyn-")) {
    set.insert(vectorEstimatorFileFor(veVariant->substr(4), std::nullopt));
  } else if (veVariant && veVariant->starts_with("ane-")) {
    // Adds one file per ANE bucket; e.g. "ane-int8" adds VectorEstimator_L128_int8, _L256_int8 and
    // _L512_int8 under the variants directory.
    for (int bucket : aneBuckets) set.insert(vectorEstimatorFileFor(veVariant->substr(4), bucket));
  } else {
    // No variant, or a variant with neither prefix, keeps the plain VectorEstimator.mlmodelc.
    set.emplace(vectorEstimatorFile);
  }
  return set;
}
}  // namespace Supertonic3

namespace Dizezed {
// E.g. 512 gives "synthesizer_f512.mlmodelc".
std::string synthesizerFile(int frames) { return "synthesizer_f" + std::to_string(frames) + ".mlmodelc"; }
const ModelFileSet& requiredModels() {
  static const ModelFileSet set = [] {
    ModelFileSet result;
    // Eight fixed frame sizes plus the encoder make nine files.
    for (int frames : {256, 384, 512, 640, 768, 896, 1024, 2048}) result.insert(synthesizerFile(frames));
    result.emplace(encoderFile);
    return result;
  }();
  return set;
}
}  // namespace Dizezed

namespace LuxTts {
std::optional<std::string> variantOverride(const platform::Environment& environment) {
  const auto value = environment.get(variantVariable);
  if (!value) return std::nullopt;
  // Characters pass through unsigned char so that negative values stay valid arguments for isspace
  // and tolower.
  const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(value->begin(), value->end(), isBlank);
  // The backward search stops at begin, so an all-blank value gives begin == end and an empty
  // word; .base() turns the reverse position back into the end of the trimmed range.
  auto end = std::find_if_not(value->rbegin(), std::make_reverse_iterator(begin), isBlank).base();
  std::string word(begin, end);
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // E.g. " ANE\n" becomes "ane" and is accepted; anything else, including an empty word, is
  // ignored.
  if (word == gpuVariant || word == aneVariant) return word;
  return std::nullopt;
}
std::string defaultVariant(const platform::Environment& environment) {
  return variantOverride(environment).value_or(std::string(gpuVariant));
}
std::string textEncoderFile(std::string_view variant) { return std::string(variant) + "/TextEncoder.mlmodelc"; }
std::string fmDecoderFile(std::string_view variant) { return std::string(variant) + "/FmDecoder.mlmodelc"; }
ModelFileSet requiredFiles(std::optional<std::string_view> variant, const platform::Environment& environment) {
  // An explicit variant is used as given, without the gpu/ane check; only the fallback goes
  // through the environment.
  const std::string chosen = variant ? std::string(*variant) : defaultVariant(environment);
  // The text encoder and decoder sit under the chosen variant's directory, while the vocoders,
  // tokens and config are the same for every variant.
  return {textEncoderFile(chosen),      fmDecoderFile(chosen),  std::string(vocoder282File),
          std::string(vocoder555File), std::string(tokensFile), std::string(configFile)};
}
}  // namespace LuxTts

namespace NeuTts {
const ModelFileSet& requiredModels() {
  // Three model files.
  static const ModelFileSet set{std::string(prefillFile), std::string(decodeFile), std::string(codecFile)};
  return set;
}
}  // namespace NeuTts

}  // namespace tessaro::ModelNames
