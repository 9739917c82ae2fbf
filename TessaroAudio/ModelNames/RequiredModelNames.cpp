/*
 * Maps a model repository and an optional variant string to the set of file names that must be
 * present for it. getRequiredModelNames switches on the repository and mostly hands off to each
 * model family's requiredModels. For a few families the variant picks a precision or a subset
 * through the local helpers. For Sortformer and LSEEND the variant names the file itself, and for
 * LuxTts the environment is also consulted. In the helpers, an absent or unrecognised variant
 * falls back to a default rather than failing.
 */
#include "TessaroAudio/ModelNames/ModelNames.h"

namespace tessaro::ModelNames {

namespace {

// An empty optional compares unequal to every literal, so both an absent variant and an
// unrecognised one give int8; "int8-v2" and "int4" are the only other choices.
ParakeetEncoderPrecision parakeetPrecision(std::optional<std::string_view> variant) {
  if (variant == "int8-v2") return ParakeetEncoderPrecision::int8V2;
  if (variant == "int4") return ParakeetEncoderPrecision::int4;
  return ParakeetEncoderPrecision::int8;
}

// Matching works as above, but the fallback here is int4, so "int4" itself needs no branch.
CanaryPrecision canaryPrecision(std::optional<std::string_view> variant) {
  if (variant == "fp16") return CanaryPrecision::fp16;
  if (variant == "int8") return CanaryPrecision::int8;
  return CanaryPrecision::int4;
}

// "t64", "t128" and "t256" select only that bucket's two files, without the base models. "all"
// gives the base plus every bucket. Anything else, including no variant, gives the eight base
// files.
ModelFileSet styleTts2Models(std::optional<std::string_view> variant) {
  if (variant == "all") return StyleTTS2::allModels();
  if (variant == "t64") return StyleTTS2::bucketModels(64);
  if (variant == "t128") return StyleTTS2::bucketModels(128);
  if (variant == "t256") return StyleTTS2::bucketModels(256);
  return StyleTTS2::requiredModels();
}

}  // namespace

ModelFileSet getRequiredModelNames(Repo repo, std::optional<std::string_view> variant,
                                   const platform::Environment& environment) {
  switch (repo) {
    case Repo::vad: return VAD::requiredModels();
    // Only Parakeet v3 takes a precision; the v2 case ignores the variant.
    case Repo::parakeetV3: return ASR::requiredModelsV3(parakeetPrecision(variant));
    case Repo::parakeetV2: return ASR::requiredModels();
    // Both CTC sizes share one file list.
    case Repo::parakeetCtc110m:
    case Repo::parakeetCtc06b: return CTC::requiredModels();
    case Repo::senseVoiceSmall: return SenseVoice::requiredModels(variant);
    case Repo::campPlus: return CampPlus::requiredModels();
    case Repo::fsmnVad: return FsmnVad::requiredModels();
    case Repo::paraformerLargeZh: return ParaformerZh::requiredModels();
    case Repo::parakeetJa: return TDTJa::requiredModels();
    case Repo::parakeetEou160:
    case Repo::parakeetEou320:
    case Repo::parakeetEou1280: return ParakeetEOU::requiredModels();
    case Repo::nemotronStreaming2240:
    case Repo::nemotronStreaming1120:
    case Repo::nemotronStreaming560: return NemotronStreaming::requiredModels();
    case Repo::parakeetUnified: return ParakeetUnified::requiredModels(variant);
    // The four named parts plus three decoder and joint bundles that are named only here.
    case Repo::nemotronMultilingual:
      return {std::string(NemotronMultilingualStreaming::preprocessorFile),
              std::string(NemotronMultilingualStreaming::encoderFile),
              std::string(NemotronMultilingualStreaming::decoderFile),
              std::string(NemotronMultilingualStreaming::jointFile),
              "decoder_joint.mlmodelc",
              "decoder_joint_noencproj.mlmodelc",
              "joint_noencproj_batched.mlmodelc"};
    case Repo::diarizer:
      // Only the exact string "offline" switches sets; any other variant, or none, gives the
      // streaming diarizer's set.
      return variant == "offline" ? OfflineDiarizer::requiredModels() : Diarizer::requiredModels();
    case Repo::kokoro: return G2P::requiredModels();
    case Repo::voridiRiz: return VoridiRiz::requiredModels();
    case Repo::voridiRizZh: return VoridiRiz::requiredModelsZh();
    case Repo::voridiRizJa: return VoridiRiz::requiredModelsJa();
    case Repo::sortformer:
      // The variant is taken as the complete file name, e.g. "v3/fp16/Sortformer_v2.1.mlmodelc",
      // and replaces the whole default set of seven fp16 files.
      if (variant) return {std::string(*variant)};
      return Sortformer::requiredModels();
    case Repo::lseendAmi:
    case Repo::lseendCallHome:
    case Repo::lseendDihard2:
    case Repo::lseendDihard3:
      // Here the variant is a model name without extension; "x" yields the single file
      // "x.mlmodelc".
      if (variant) return {std::string(*variant) + ".mlmodelc"};
      return LSEEND::requiredModels();
    case Repo::pocketTts: return PocketTTS::requiredModels();
    case Repo::multilingualG2p: return MultilingualG2P::requiredModels();
    case Repo::parakeetTdtCtc110m: return ASR::requiredModelsFused();
    case Repo::cohereTranscribeCoreml: return CohereTranscribe::requiredModels();
    case Repo::canary1bV2: return Canary::requiredModels(canaryPrecision(variant));
    case Repo::styletts2: return styleTts2Models(variant);
    case Repo::supertonic3: return Supertonic3::requiredFiles(variant);
    case Repo::neuTts: return NeuTts::requiredModels();
    // The only case that reads the environment, which LuxTts uses when no variant is given.
    case Repo::luxtts: return LuxTts::requiredFiles(variant, environment);
    case Repo::inflectMicro:
    case Repo::inflectNano: return Dizezed::requiredModels();
  }
  // Reached only when repo holds a value that matches no case; the empty set then requires
  // nothing.
  return {};
}

}  // namespace tessaro::ModelNames
