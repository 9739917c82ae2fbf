#pragma once
// Half-precision (IEEE 754 binary16) conversion. Half values travel as their
// 16-bit patterns. Float to half rounds to nearest, ties to even; values past
// the half range become infinity, NaN stays NaN (quiet).

#include <cstddef>
#include <cstdint>

namespace platform::ml {

uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

// Planar conversion of `count` values. Uses the processor's conversion
// instructions where it has them; the results equal the scalar functions'.
// Source and destination must not overlap.
void convertFloatToHalf(const float* source, uint16_t* destination, std::size_t count);
void convertHalfToFloat(const uint16_t* source, float* destination, std::size_t count);

}  // namespace platform::ml
