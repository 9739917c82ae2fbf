#pragma once
// The two sizes of the Dizezed voice; each has its own model repository.

#include "TessaroAudio/ModelNames/Repo.h"

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

enum class InflectVariant { micro, nano };

namespace InflectVariants {
inline constexpr std::array<InflectVariant, 2> allCases{InflectVariant::micro, InflectVariant::nano};
// "micro", "nano"; also the variant's sub-folder of the hub repository.
std::string_view rawValue(InflectVariant variant);
std::string_view subdirectory(InflectVariant variant);
// Exact match of a raw value.
std::optional<InflectVariant> fromRawValue(std::string_view raw);
// Repo::inflectMicro or Repo::inflectNano.
Repo repo(InflectVariant variant);
}  // namespace InflectVariants

}  // namespace tessaro
