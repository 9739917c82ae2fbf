#pragma once
// Weight precision of the Canary encoder and decoder files.

namespace tessaro {

enum class CanaryPrecision { int4, fp16, int8 };

}  // namespace tessaro
