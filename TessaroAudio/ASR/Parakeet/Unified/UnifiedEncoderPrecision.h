#pragma once
// Weight precision of the unified Parakeet encoder files.

namespace tessaro {

enum class UnifiedEncoderPrecision { int8, fp16 };

}  // namespace tessaro
