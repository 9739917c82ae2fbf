#pragma once
// Weight precision of the PocketTTS flow language-model step. Only the GPU
// placement has a model file per precision; the others load the same files
// for both.

namespace tessaro {

enum class PocketTtsPrecision { fp16, int8 };

}  // namespace tessaro
