/*
 * Maps each Dizezed size to its raw name, sub-folder and repository, and maps a raw name back to a
 * size.
 */
#include "TessaroAudio/TTS/Dizezed/InflectVariant.h"

namespace tessaro::InflectVariants {

std::string_view rawValue(InflectVariant variant) { return variant == InflectVariant::nano ? "nano" : "micro"; }

std::string_view subdirectory(InflectVariant variant) { return rawValue(variant); }

std::optional<InflectVariant> fromRawValue(std::string_view raw) {
  for (auto variant : allCases) {
    // The match is exact and case-sensitive: "Nano" gives nullopt.
    if (rawValue(variant) == raw) return variant;
  }
  return std::nullopt;
}

Repo repo(InflectVariant variant) { return variant == InflectVariant::nano ? Repo::inflectNano : Repo::inflectMicro; }

}  // namespace tessaro::InflectVariants
