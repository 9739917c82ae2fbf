#pragma once
// The seven converted models that together turn a Kokoro token sequence into
// audio, in the order they run, are loaded and are timed.

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

enum class VoridiRizStage { albert, postAlbert, alignment, prosody, noise, vocoder, tail };

namespace VoridiRizStages {
inline constexpr std::array<VoridiRizStage, 7> allCases{
    VoridiRizStage::albert, VoridiRizStage::postAlbert, VoridiRizStage::alignment, VoridiRizStage::prosody,
    VoridiRizStage::noise,  VoridiRizStage::vocoder,    VoridiRizStage::tail};
// "albert", "postAlbert", … "tail".
std::string_view rawValue(VoridiRizStage stage);
// Exact, case-sensitive match of a raw value.
std::optional<VoridiRizStage> fromRawValue(std::string_view raw);
// The compiled model folder inside the variant's repository folder ("KokoroAlbert.mlmodelc", …).
std::string_view bundleName(VoridiRizStage stage);
}  // namespace VoridiRizStages

}  // namespace tessaro
