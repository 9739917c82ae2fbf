/*
 * Maps each AsrModelVersion to the constants decoding needs (display name, decoder layers, hidden
 * size, blank id, whether the encoder is fused) and to the repository and file names of its model
 * set. Each switch names all four enumerators, so the return after a switch is reached only by a
 * value outside the enum, and it falls back to v3's answer. The file-name functions pick TDTJa
 * names for tdtJa and ASR names otherwise; v3 departs from v2 only in its precision-dependent
 * encoder and its own joint file.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelVersion.h"

#include "TessaroAudio/ModelNames/AsrModelNames.h"

namespace tessaro {

std::string_view caseName(AsrModelVersion version) {
  switch (version) {
    case AsrModelVersion::v2: return "v2";
    case AsrModelVersion::v3: return "v3";
    case AsrModelVersion::tdtCtc110m: return "tdtCtc110m";
    case AsrModelVersion::tdtJa: return "tdtJa";
  }
  // Reached only for a value outside the four enumerators; it answers as v3.
  return "v3";
}

int64_t decoderLayers(AsrModelVersion version) { return version == AsrModelVersion::tdtCtc110m ? 1 : 2; }

int64_t encoderHiddenSize(AsrModelVersion version) { return version == AsrModelVersion::tdtCtc110m ? 512 : 1024; }

int64_t blankId(AsrModelVersion version) {
  switch (version) {
    case AsrModelVersion::v2:
    case AsrModelVersion::tdtCtc110m: return 1024;
    case AsrModelVersion::v3: return 8192;
    case AsrModelVersion::tdtJa: return 3072;
  }
  return 8192;
}

bool hasFusedEncoder(AsrModelVersion version) { return version == AsrModelVersion::tdtCtc110m; }

namespace AsrModelFiles {

Repo repository(AsrModelVersion version) {
  switch (version) {
    case AsrModelVersion::v2: return Repo::parakeetV2;
    case AsrModelVersion::v3: return Repo::parakeetV3;
    case AsrModelVersion::tdtCtc110m: return Repo::parakeetTdtCtc110m;
    case AsrModelVersion::tdtJa: return Repo::parakeetJa;
  }
  return Repo::parakeetV3;
}

// The precision matters only for v3; for the other versions it is ignored and no variant is passed
// on.
std::optional<std::string_view> variant(AsrModelVersion version, ParakeetEncoderPrecision precision) {
  if (version == AsrModelVersion::v3) return rawValue(precision);
  return std::nullopt;
}

std::string_view preprocessor(AsrModelVersion version) {
  return version == AsrModelVersion::tdtJa ? ModelNames::TDTJa::preprocessorFile : ModelNames::ASR::preprocessorFile;
}

std::optional<std::string_view> encoder(AsrModelVersion version, ParakeetEncoderPrecision precision) {
  switch (version) {
    case AsrModelVersion::v2: return ModelNames::ASR::encoderFile;
    case AsrModelVersion::v3: return encoderFileName(precision);
    // A fused set has no encoder file, so callers such as downloadList and isModelValid leave the
    // encoder entry out when this is empty.
    case AsrModelVersion::tdtCtc110m: return std::nullopt;
    case AsrModelVersion::tdtJa: return ModelNames::TDTJa::encoderFile;
  }
  return std::nullopt;
}

std::string_view decoder(AsrModelVersion version) {
  return version == AsrModelVersion::tdtJa ? ModelNames::TDTJa::decoderFile : ModelNames::ASR::decoderFile;
}

std::string_view joint(AsrModelVersion version) {
  switch (version) {
    case AsrModelVersion::v3: return ModelNames::ASR::jointV3File;
    case AsrModelVersion::tdtJa: return ModelNames::TDTJa::jointFile;
    // Covers v2 and tdtCtc110m, which share the plain joint file.
    default: return ModelNames::ASR::jointFile;
  }
}

std::string_view vocabulary(AsrModelVersion version) {
  return version == AsrModelVersion::tdtJa ? ModelNames::TDTJa::vocabularyFile : ModelNames::ASR::vocabularyFile;
}

}  // namespace AsrModelFiles

}  // namespace tessaro
