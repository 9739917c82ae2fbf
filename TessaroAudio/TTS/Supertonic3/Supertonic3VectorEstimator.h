#pragma once
// Which vector-estimator model the voice runs, and its weight quantization.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

enum class Supertonic3Quantization { int8, int6, int4 };

namespace Supertonic3Quantizations {
inline constexpr std::array<Supertonic3Quantization, 3> allCases{
    Supertonic3Quantization::int8, Supertonic3Quantization::int6, Supertonic3Quantization::int4};
// "int8", "int6", "int4".
std::string_view rawValue(Supertonic3Quantization quantization);
std::optional<Supertonic3Quantization> fromRawValue(std::string_view raw);
}  // namespace Supertonic3Quantizations

struct Supertonic3VectorEstimator {
  enum class Kind {
    dynamic,      // one quantized model for any latent length
    aneBucketed,  // one quantized fixed-length model per latent-length bucket
    fp16Dynamic,  // one unquantized 16-bit float model for any latent length
  };

  Kind kind = Kind::aneBucketed;
  // Meaningless for fp16Dynamic (ignored by equality).
  Supertonic3Quantization quantization = Supertonic3Quantization::int4;

  static Supertonic3VectorEstimator dynamic(Supertonic3Quantization q) { return {Kind::dynamic, q}; }
  static Supertonic3VectorEstimator aneBucketed(Supertonic3Quantization q) { return {Kind::aneBucketed, q}; }
  static Supertonic3VectorEstimator fp16Dynamic() { return {Kind::fp16Dynamic, Supertonic3Quantization::int4}; }
  // aneBucketed(int4).
  static Supertonic3VectorEstimator defaultChoice() { return aneBucketed(Supertonic3Quantization::int4); }

  // The downloader's variant: "dyn-" or "ane-" + the quantization, none for fp16Dynamic.
  std::optional<std::string> downloadVariant() const;

  bool operator==(const Supertonic3VectorEstimator& other) const {
    return kind == other.kind && (kind == Kind::fp16Dynamic || quantization == other.quantization);
  }
};

}  // namespace tessaro
