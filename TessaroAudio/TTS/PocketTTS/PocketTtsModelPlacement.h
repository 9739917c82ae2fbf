#pragma once
// Which compute placement the PocketTTS model files are built for: the GPU
// files, the neural-engine files, or the neural-engine files with model state.

#include <optional>
#include <string_view>

namespace tessaro {

enum class PocketTtsModelPlacement { gpu, ane, aneState };

// "gpu", "ane", "ane-state".
std::string_view rawValue(PocketTtsModelPlacement placement);
// The placement with exactly this raw value (letter case included), or nullopt.
std::optional<PocketTtsModelPlacement> pocketTtsModelPlacementFromRaw(std::string_view raw);

}  // namespace tessaro
