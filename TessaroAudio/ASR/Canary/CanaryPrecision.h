#pragma once
// Weight precision of the Canary encoder and decoder files. The preprocessor
// and projection files are the same for every precision.

#include "platform/ml/ModelConfiguration.h"

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

enum class CanaryPrecision { int4, fp16, int8 };

inline constexpr std::array<CanaryPrecision, 3> allCanaryPrecisions{CanaryPrecision::int4, CanaryPrecision::fp16,
                                                                    CanaryPrecision::int8};

// "int4", "fp16", "int8".
constexpr std::string_view rawValue(CanaryPrecision precision) {
  switch (precision) {
    case CanaryPrecision::int4: return "int4";
    case CanaryPrecision::fp16: return "fp16";
    case CanaryPrecision::int8: return "int8";
  }
  return "int4";
}

// Exactly one of the three raw values (case-sensitive), else nullopt.
constexpr std::optional<CanaryPrecision> canaryPrecisionFromRawValue(std::string_view text) {
  for (auto precision : allCanaryPrecisions)
    if (rawValue(precision) == text) return precision;
  return std::nullopt;
}

// "EncoderInt4", "Encoder", "EncoderInt8".
constexpr std::string_view encoderBaseName(CanaryPrecision precision) {
  switch (precision) {
    case CanaryPrecision::int4: return "EncoderInt4";
    case CanaryPrecision::fp16: return "Encoder";
    case CanaryPrecision::int8: return "EncoderInt8";
  }
  return "EncoderInt4";
}

// "DecoderInt4", "Decoder", "DecoderInt8".
constexpr std::string_view decoderBaseName(CanaryPrecision precision) {
  switch (precision) {
    case CanaryPrecision::int4: return "DecoderInt4";
    case CanaryPrecision::fp16: return "Decoder";
    case CanaryPrecision::int8: return "DecoderInt8";
  }
  return "DecoderInt4";
}

// What the encoder and decoder of the precision run on: the int8 weights
// only on the CPU, the others on the CPU and the neural engine.
constexpr platform::ml::ComputeUnits computeUnits(CanaryPrecision precision) {
  return precision == CanaryPrecision::int8 ? platform::ml::ComputeUnits::cpuOnly
                                            : platform::ml::ComputeUnits::cpuAndNeuralEngine;
}

}  // namespace tessaro
