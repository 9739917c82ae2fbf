#pragma once
// Weight precision of the PocketTTS flow language-model step.

namespace tessaro {

enum class PocketTtsPrecision { fp16, int8 };

}  // namespace tessaro
