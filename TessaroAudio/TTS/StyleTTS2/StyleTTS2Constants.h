#pragma once
// Fixed sizes of the StyleTTS2 voice.

#include <array>

namespace tessaro::StyleTTS2Constants {

// Token-length buckets, ascending: each has its own pair of fixed-length models.
inline constexpr std::array<int, 3> bucketTokenSizes = {64, 128, 256};

}  // namespace tessaro::StyleTTS2Constants
