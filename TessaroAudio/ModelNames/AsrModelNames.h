/*
 * Declares each recognizer family's names as string_view constants over literals, so they need no
 * allocation and live for the whole program. Bare names and ".mlmodelc" folder names are separate
 * constants that nothing ties together, so a rename has to change both. The required-set
 * functions, defined in the source, copy these views into owned strings.
 */
#pragma once
// File names of the recognizer model sets: bare model names, compiled-model
// folder names ("<name>.mlmodelc"), resource files and the sets each family
// needs before it can load. The static sets are built once, thread-safely,
// on first use; the functions build a new set on each call.

#include "TessaroAudio/ASR/Canary/CanaryPrecision.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedEncoderPrecision.h"
#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/ModelNames/ParakeetEncoderPrecision.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::ModelNames {

// Parakeet TDT batch sets.
namespace ASR {
// Bare model names; the *File constants below repeat them with ".mlmodelc" appended.
inline constexpr std::string_view preprocessor = "Preprocessor";
inline constexpr std::string_view encoder = "Encoder";
inline constexpr std::string_view decoder = "Decoder";
inline constexpr std::string_view joint = "JointDecision";
// CtcHead, Encoder_v2 and EncoderInt4 appear in none of this family's sets. requiredModelsV3 takes
// its encoder name from encoderFileName.
inline constexpr std::string_view ctcHead = "CtcHead";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "Encoder.mlmodelc";
inline constexpr std::string_view encoderV2File = "Encoder_v2.mlmodelc";
inline constexpr std::string_view encoderInt4File = "EncoderInt4.mlmodelc";
inline constexpr std::string_view decoderFile = "Decoder.mlmodelc";
inline constexpr std::string_view jointFile = "JointDecision.mlmodelc";
inline constexpr std::string_view jointV3File = "JointDecisionv3.mlmodelc";
inline constexpr std::string_view ctcHeadFile = "CtcHead.mlmodelc";
// Named differently from the other families' "vocab.json", and not listed in any ASR set.
inline constexpr std::string_view vocabularyFile = "parakeet_vocab.json";
// The Preprocessor, Encoder, Decoder and JointDecision folders.
const ModelFileSet& requiredModels();
// The fused set carries no separate encoder.
const ModelFileSet& requiredModelsFused();
// Built per call; the joint is the v3 folder and the encoder follows the precision.
ModelFileSet requiredModelsV3(ParakeetEncoderPrecision precision);
}  // namespace ASR

// Japanese Parakeet TDT set.
namespace TDTJa {
// The preprocessor and encoder names equal the batch family's, so the two sets differ only in
// their decoder and joint folders.
inline constexpr std::string_view preprocessor = "Preprocessor";
inline constexpr std::string_view encoder = "Encoder";
inline constexpr std::string_view decoder = "Decoderv2";
inline constexpr std::string_view joint = "Jointerv2";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "Encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "Decoderv2.mlmodelc";
inline constexpr std::string_view jointFile = "Jointerv2.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
const ModelFileSet& requiredModels();
}  // namespace TDTJa

// Parakeet CTC sets.
namespace CTC {
// Here the folder names are called *Path rather than *File. The set needs only these two models,
// not the vocabulary.
inline constexpr std::string_view melSpectrogram = "MelSpectrogram";
inline constexpr std::string_view audioEncoder = "AudioEncoder";
inline constexpr std::string_view melSpectrogramPath = "MelSpectrogram.mlmodelc";
inline constexpr std::string_view audioEncoderPath = "AudioEncoder.mlmodelc";
inline constexpr std::string_view vocabularyPath = "vocab.json";
const ModelFileSet& requiredModels();
}  // namespace CTC

namespace SenseVoice {
// The default encoder name carries no precision suffix; int8 and fp32 are named explicitly.
inline constexpr std::string_view preprocessor = "SenseVoicePreprocessor";
inline constexpr std::string_view encoder = "SenseVoiceSmall";
inline constexpr std::string_view encoderInt8 = "SenseVoiceSmall_int8";
inline constexpr std::string_view encoderFp32 = "SenseVoiceSmall_fp32";
inline constexpr std::string_view preprocessorFile = "SenseVoicePreprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "SenseVoiceSmall.mlmodelc";
inline constexpr std::string_view encoderInt8File = "SenseVoiceSmall_int8.mlmodelc";
inline constexpr std::string_view encoderFp32File = "SenseVoiceSmall_fp32.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
// Gives the same two folders as the overload below called with nullopt.
const ModelFileSet& requiredModels();
// "int8" and "fp32" choose those encoders; anything else the default one.
ModelFileSet requiredModels(std::optional<std::string_view> precision);
}  // namespace SenseVoice

namespace ParaformerZh {
// Each model except the preprocessor and alpha model has a plain and an int8 name, and the
// required set lists both of each.
inline constexpr std::string_view preprocessor = "ParaformerPreprocessor";
inline constexpr std::string_view encoder = "ParaformerEncoder";
inline constexpr std::string_view encoderInt8 = "ParaformerEncoder_int8";
inline constexpr std::string_view cifAlphas = "ParaformerCifAlphas";
inline constexpr std::string_view decoder = "ParaformerDecoder";
inline constexpr std::string_view decoderInt8 = "ParaformerDecoder_int8";
inline constexpr std::string_view preprocessorFile = "ParaformerPreprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "ParaformerEncoder.mlmodelc";
inline constexpr std::string_view encoderInt8File = "ParaformerEncoder_int8.mlmodelc";
inline constexpr std::string_view cifAlphasFile = "ParaformerCifAlphas.mlmodelc";
inline constexpr std::string_view decoderFile = "ParaformerDecoder.mlmodelc";
inline constexpr std::string_view decoderInt8File = "ParaformerDecoder_int8.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
const ModelFileSet& requiredModels();
}  // namespace ParaformerZh

namespace Canary {
// Only the preprocessor and projection have *File constants; requiredModels appends the suffix to
// the encoder and decoder names itself.
inline constexpr std::string_view preprocessor = "Preprocessor";
inline constexpr std::string_view projection = "Projection";
inline constexpr std::string_view encoder = "Encoder";
inline constexpr std::string_view encoderInt8 = "EncoderInt8";
inline constexpr std::string_view encoderInt4 = "EncoderInt4";
inline constexpr std::string_view decoder = "Decoder";
inline constexpr std::string_view decoderInt8 = "DecoderInt8";
inline constexpr std::string_view decoderInt4 = "DecoderInt4";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr std::string_view projectionFile = "Projection.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
// Five entries: preprocessor, projection, encoder, decoder and vocabulary, with int4 chosen for
// int4 or any unlisted value.
ModelFileSet requiredModels(CanaryPrecision precision);
}  // namespace Canary

namespace CohereTranscribe {
// requiredModels() uses the v2 decoder and requiredModelsLegacy() the plain one; both include the
// encoder and vocab.json.
inline constexpr std::string_view encoder = "cohere_encoder";
inline constexpr std::string_view decoderCacheExternal = "cohere_decoder_cache_external";
inline constexpr std::string_view decoderCacheExternalV2 = "cohere_decoder_cache_external_v2";
inline constexpr std::string_view encoderCompiledFile = "cohere_encoder.mlmodelc";
inline constexpr std::string_view decoderCacheExternalCompiledFile = "cohere_decoder_cache_external.mlmodelc";
inline constexpr std::string_view decoderCacheExternalV2CompiledFile = "cohere_decoder_cache_external_v2.mlmodelc";
inline constexpr std::string_view vocab = "vocab.json";
const ModelFileSet& requiredModels();
const ModelFileSet& requiredModelsLegacy();
}  // namespace CohereTranscribe

// End-of-utterance streaming sets.
namespace ParakeetEOU {
// This family has no preprocessor, and its vocabulary is part of the required set.
inline constexpr std::string_view encoder = "streaming_encoder";
inline constexpr std::string_view decoder = "decoder";
inline constexpr std::string_view joint = "joint_decision";
inline constexpr std::string_view encoderFile = "streaming_encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "decoder.mlmodelc";
inline constexpr std::string_view jointFile = "joint_decision.mlmodelc";
inline constexpr std::string_view vocab = "vocab.json";
const ModelFileSet& requiredModels();
}  // namespace ParakeetEOU

// English cache-aware streaming sets.
namespace NemotronStreaming {
inline constexpr std::string_view preprocessor = "preprocessor";
inline constexpr std::string_view encoder = "encoder";
inline constexpr std::string_view decoder = "decoder";
inline constexpr std::string_view joint = "joint";
inline constexpr std::string_view preprocessorFile = "preprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "decoder.mlmodelc";
inline constexpr std::string_view jointFile = "joint.mlmodelc";
// The int8 encoder sits in an "encoder" subfolder, so its set entry is a relative path. The plain
// encoderFile is not in the set.
inline constexpr std::string_view encoderInt8File = "encoder/encoder_int8.mlmodelc";
inline constexpr std::string_view decoderJointFile = "decoder_joint.mlmodelc";
inline constexpr std::string_view tokenizer = "tokenizer.json";
inline constexpr std::string_view metadata = "metadata.json";
const ModelFileSet& requiredModels();
}  // namespace NemotronStreaming

// The multilingual streaming set has no required set of its own: the
// repository's entry in getRequiredModelNames lists its files.
namespace NemotronMultilingualStreaming {
// The names equal NemotronStreaming's; this family adds .mlpackage names next to the compiled
// folders.
inline constexpr std::string_view preprocessor = "preprocessor";
inline constexpr std::string_view encoder = "encoder";
inline constexpr std::string_view decoder = "decoder";
inline constexpr std::string_view joint = "joint";
inline constexpr std::string_view preprocessorFile = "preprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "decoder.mlmodelc";
inline constexpr std::string_view jointFile = "joint.mlmodelc";
inline constexpr std::string_view preprocessorPackage = "preprocessor.mlpackage";
inline constexpr std::string_view encoderPackage = "encoder.mlpackage";
inline constexpr std::string_view decoderPackage = "decoder.mlpackage";
inline constexpr std::string_view jointPackage = "joint.mlpackage";
inline constexpr std::string_view tokenizer = "tokenizer.json";
inline constexpr std::string_view metadata = "metadata.json";
}  // namespace NemotronMultilingualStreaming

// Unified streaming and offline sets.
namespace ParakeetUnified {
// Every unified set includes the decoder, the single-step joint, vocab.json and metadata.json.
inline constexpr std::string_view decoderFile = "parakeet_unified_decoder.mlmodelc";
inline constexpr std::string_view jointDecisionFile = "parakeet_unified_joint_decision_single_step.mlmodelc";
inline constexpr std::string_view vocab = "vocab.json";
inline constexpr std::string_view metadata = "metadata.json";
// These equal what streamingEncoderFile builds with the suffix "70_13_13".
inline constexpr std::string_view streamingEncoderInt8File = "parakeet_unified_encoder_streaming_70_13_13_int8.mlmodelc";
inline constexpr std::string_view streamingEncoderFp16File = "parakeet_unified_encoder_streaming_70_13_13.mlmodelc";
inline constexpr std::string_view offlineEncoderInt8File = "parakeet_unified_encoder_int8.mlmodelc";
inline constexpr std::string_view offlineEncoderFp16File = "parakeet_unified_encoder.mlmodelc";
// Builds its name from a run-time suffix, hence std::string; offlineEncoderFile returns a view of
// one of the two constants above.
std::string streamingEncoderFile(UnifiedEncoderPrecision precision, std::string_view contextSuffix);
std::string_view offlineEncoderFile(UnifiedEncoderPrecision precision);
// A variant beginning with "offline" adds the offline encoder (fp16 when it
// ends with "fp16", else int8). The streaming encoder depends on a context
// suffix only the caller knows, so the caller adds it.
ModelFileSet requiredModels(std::optional<std::string_view> variant);
}  // namespace ParakeetUnified

}  // namespace tessaro::ModelNames
