/*
 * Builds the file sets each recognizer family needs from the header's constants. Sets that never
 * vary are returned by reference to a function-local static, so callers may keep the reference.
 * Sets that depend on a precision or variant are returned by value.
 */
#include "TessaroAudio/ModelNames/AsrModelNames.h"

namespace tessaro::ModelNames {

namespace ASR {
// Four compiled folders; the vocabulary file is not part of the set.
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(preprocessorFile), std::string(encoderFile), std::string(decoderFile),
                                std::string(jointFile)};
  return set;
}
const ModelFileSet& requiredModelsFused() {
  static const ModelFileSet set{std::string(preprocessorFile), std::string(decoderFile), std::string(jointFile)};
  return set;
}
// The encoder name comes from encoderFileName, and the joint is the v3 folder.
ModelFileSet requiredModelsV3(ParakeetEncoderPrecision precision) {
  return {std::string(preprocessorFile), std::string(encoderFileName(precision)), std::string(decoderFile),
          std::string(jointV3File)};
}
}  // namespace ASR

namespace TDTJa {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(preprocessorFile), std::string(encoderFile), std::string(decoderFile),
                                std::string(jointFile)};
  return set;
}
}  // namespace TDTJa

namespace CTC {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(melSpectrogramPath), std::string(audioEncoderPath)};
  return set;
}
}  // namespace CTC

namespace SenseVoice {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(preprocessorFile), std::string(encoderFile)};
  return set;
}
// Comparing an optional with a string is false when it is empty, so nullopt selects the default
// encoder. The match is exact, so "INT8" also gets the default.
ModelFileSet requiredModels(std::optional<std::string_view> precision) {
  std::string_view encoder = encoderFile;
  if (precision == "int8") encoder = encoderInt8File;
  else if (precision == "fp32") encoder = encoderFp32File;
  return {std::string(preprocessorFile), std::string(encoder)};
}
}  // namespace SenseVoice

namespace ParaformerZh {
const ModelFileSet& requiredModels() {
  // Both precisions of encoder and decoder are required together, six folders in all.
  static const ModelFileSet set{std::string(preprocessorFile), std::string(encoderFile),
                                std::string(encoderInt8File),  std::string(cifAlphasFile),
                                std::string(decoderFile),      std::string(decoderInt8File)};
  return set;
}
}  // namespace ParaformerZh

namespace Canary {
ModelFileSet requiredModels(CanaryPrecision precision) {
  // Starting at int4 lets the int4 case do nothing; a value outside the three enumerators also
  // keeps int4.
  std::string_view encoderName = encoderInt4, decoderName = decoderInt4;
  switch (precision) {
    case CanaryPrecision::int4: break;
    case CanaryPrecision::fp16: encoderName = encoder, decoderName = decoder; break;
    case CanaryPrecision::int8: encoderName = encoderInt8, decoderName = decoderInt8; break;
  }
  // Canary's encoder and decoder constants are bare names, so the folder suffix is appended here;
  // the preprocessor and projection constants already carry it.
  return {std::string(preprocessorFile), std::string(projectionFile), std::string(encoderName) + ".mlmodelc",
          std::string(decoderName) + ".mlmodelc", std::string(vocabularyFile)};
}
}  // namespace Canary

namespace CohereTranscribe {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(encoderCompiledFile), std::string(decoderCacheExternalV2CompiledFile),
                                std::string(vocab)};
  return set;
}
// Differs from requiredModels() only in taking the decoder without the v2 suffix.
const ModelFileSet& requiredModelsLegacy() {
  static const ModelFileSet set{std::string(encoderCompiledFile), std::string(decoderCacheExternalCompiledFile),
                                std::string(vocab)};
  return set;
}
}  // namespace CohereTranscribe

namespace ParakeetEOU {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(encoderFile), std::string(decoderFile), std::string(jointFile),
                                std::string(vocab)};
  return set;
}
}  // namespace ParakeetEOU

namespace NemotronStreaming {
const ModelFileSet& requiredModels() {
  static const ModelFileSet set{std::string(preprocessorFile), std::string(encoderInt8File),
                                std::string(decoderFile),      std::string(jointFile),
                                std::string(decoderJointFile), std::string(tokenizer),
                                std::string(metadata)};
  return set;
}
}  // namespace NemotronStreaming

namespace ParakeetUnified {
std::string streamingEncoderFile(UnifiedEncoderPrecision precision, std::string_view contextSuffix) {
  std::string file = "parakeet_unified_encoder_streaming_" + std::string(contextSuffix);
  // For example, int8 with suffix "70_13_13" gives streamingEncoderInt8File's name. Any precision
  // other than int8 gets no precision suffix.
  return file + (precision == UnifiedEncoderPrecision::int8 ? "_int8.mlmodelc" : ".mlmodelc");
}
std::string_view offlineEncoderFile(UnifiedEncoderPrecision precision) {
  return precision == UnifiedEncoderPrecision::int8 ? offlineEncoderInt8File : offlineEncoderFp16File;
}
ModelFileSet requiredModels(std::optional<std::string_view> variant) {
  ModelFileSet set{std::string(decoderFile), std::string(jointDecisionFile), std::string(vocab),
                   std::string(metadata)};
  // A nullopt variant, or one not starting with "offline", adds no encoder. For example,
  // "offline-fp16" adds parakeet_unified_encoder.mlmodelc, while "offline-int8" or plain "offline"
  // adds the int8 folder.
  if (variant && variant->starts_with("offline"))
    set.emplace(offlineEncoderFile(variant->ends_with("fp16") ? UnifiedEncoderPrecision::fp16
                                                              : UnifiedEncoderPrecision::int8));
  return set;
}
}  // namespace ParakeetUnified

}  // namespace tessaro::ModelNames
