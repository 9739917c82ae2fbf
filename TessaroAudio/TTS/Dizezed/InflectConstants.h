#pragma once
// Fixed sizes of the Dizezed voice.

#include <array>

namespace tessaro::InflectConstants {

// Synthesizer lengths in frames, ascending: one fixed-length model each.
inline constexpr std::array<int, 8> frameBuckets{256, 384, 512, 640, 768, 896, 1024, 2048};

}  // namespace tessaro::InflectConstants
