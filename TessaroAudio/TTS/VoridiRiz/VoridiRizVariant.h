#pragma once
// The language variants of the Kokoro voice; each has its own folder of the
// one hub repository with its stage models, vocabulary and voice packs.

#include "TessaroAudio/ModelNames/Repo.h"

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

enum class VoridiRizVariant { english, mandarin, japanese };

namespace VoridiRizVariants {
inline constexpr std::array<VoridiRizVariant, 3> allCases{VoridiRizVariant::english, VoridiRizVariant::mandarin,
                                                           VoridiRizVariant::japanese};
// "english", "mandarin", "japanese".
std::string_view rawValue(VoridiRizVariant variant);
// Exact, case-sensitive match of a raw value.
std::optional<VoridiRizVariant> fromRawValue(std::string_view raw);
// Repo::voridiRiz, Repo::voridiRizZh, Repo::voridiRizJa.
Repo repo(VoridiRizVariant variant);
// "af_heart", "zf_001", "jf_alpha".
std::string_view defaultVoice(VoridiRizVariant variant);
// Whether the variant keeps its voice packs in "voices/" (all but English).
bool useVoicesSubdir(VoridiRizVariant variant);
}  // namespace VoridiRizVariants

}  // namespace tessaro
