/*
 * Maps quantization levels to and from their text names, and derives the download variant name
 * from an estimator's kind and quantization.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VectorEstimator.h"

namespace tessaro {

namespace Supertonic3Quantizations {

std::string_view rawValue(Supertonic3Quantization quantization) {
  switch (quantization) {
    case Supertonic3Quantization::int8: return "int8";
    case Supertonic3Quantization::int6: return "int6";
    case Supertonic3Quantization::int4: return "int4";
  }
  // Reached only for a value outside the three enumerators, such as one cast from an integer.
  return "int4";
}

std::optional<Supertonic3Quantization> fromRawValue(std::string_view raw) {
  for (auto quantization : allCases) {
    // Exact, case-sensitive match, so "INT8" gives no value.
    if (rawValue(quantization) == raw) return quantization;
  }
  return std::nullopt;
}

}  // namespace Supertonic3Quantizations

std::optional<std::string> Supertonic3VectorEstimator::downloadVariant() const {
  switch (kind) {
    // Example: dynamic(int8) gives "dyn-int8"; fp16Dynamic gives no variant, whatever quantization
    // it stores.
    case Kind::dynamic: return "dyn-" + std::string(Supertonic3Quantizations::rawValue(quantization));
    case Kind::aneBucketed: return "ane-" + std::string(Supertonic3Quantizations::rawValue(quantization));
    case Kind::fp16Dynamic: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tessaro
