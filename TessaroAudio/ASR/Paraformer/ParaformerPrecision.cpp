/*
 * Converts ParaformerPrecision to and from its text form and picks the encoder and decoder base
 * names for it. Each mapping tests only for fp16, so every other value takes the int8 text and
 * names.
 */
#include "TessaroAudio/ASR/Paraformer/ParaformerPrecision.h"

#include "TessaroAudio/ModelNames/AsrModelNames.h"

namespace tessaro {

std::string_view rawValue(ParaformerPrecision precision) {
  return precision == ParaformerPrecision::fp16 ? "fp16" : "int8";
}

std::optional<ParaformerPrecision> paraformerPrecisionFromRawValue(std::string_view raw) {
  // Matching is exact: "FP16" or " fp16" give nullopt.
  if (raw == "fp16") return ParaformerPrecision::fp16;
  if (raw == "int8") return ParaformerPrecision::int8;
  return std::nullopt;
}

std::string_view encoderFileName(ParaformerPrecision precision) {
  return precision == ParaformerPrecision::fp16 ? ModelNames::ParaformerZh::encoder : ModelNames::ParaformerZh::encoderInt8;
}

std::string_view decoderFileName(ParaformerPrecision precision) {
  return precision == ParaformerPrecision::fp16 ? ModelNames::ParaformerZh::decoder : ModelNames::ParaformerZh::decoderInt8;
}

}  // namespace tessaro
