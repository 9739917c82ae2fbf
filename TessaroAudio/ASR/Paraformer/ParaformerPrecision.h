#pragma once
// The two precisions of the Paraformer encoder and decoder files. The
// preprocessor and the CIF weight model have one file each.

#include <optional>
#include <string_view>

namespace tessaro {

enum class ParaformerPrecision { fp16, int8 };

// "fp16", "int8"; fromRawValue matches them exactly, letter case included.
std::string_view rawValue(ParaformerPrecision precision);
std::optional<ParaformerPrecision> paraformerPrecisionFromRawValue(std::string_view raw);

// "ParaformerEncoder" / "ParaformerEncoder_int8", without extension.
std::string_view encoderFileName(ParaformerPrecision precision);
// "ParaformerDecoder" / "ParaformerDecoder_int8", without extension.
std::string_view decoderFileName(ParaformerPrecision precision);

}  // namespace tessaro
