/*
 * Maps each CTC model variant to its raw string, display name and model repository, and parses a
 * raw string back by scanning the variants in order.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModelVariant.h"

namespace tessaro {

const std::array<CtcModelVariant, 2>& allCtcModelVariants() {
  static constexpr std::array<CtcModelVariant, 2> all{CtcModelVariant::ctc110m, CtcModelVariant::ctc06b};
  return all;
}

std::string_view rawValue(CtcModelVariant variant) {
  // Any value other than ctc110m takes the 0.6B branch, and displayName and repo make the same
  // two-way choice.
  return variant == CtcModelVariant::ctc110m ? "ctc110m" : "ctc06b";
}

std::optional<CtcModelVariant> ctcModelVariantFromRawValue(std::string_view text) {
  for (CtcModelVariant variant : allCtcModelVariants())
    if (rawValue(variant) == text) return variant;
  return std::nullopt;
}

std::string_view displayName(CtcModelVariant variant) {
  return variant == CtcModelVariant::ctc110m ? "Parakeet CTC 110M (hybrid)" : "Parakeet CTC 0.6B (pure)";
}

Repo repo(CtcModelVariant variant) {
  return variant == CtcModelVariant::ctc110m ? Repo::parakeetCtc110m : Repo::parakeetCtc06b;
}

}  // namespace tessaro
