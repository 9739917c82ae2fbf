/*
 * Converts between 32-bit floats and IEEE half-precision bit patterns, one value at a time with
 * bit arithmetic, or in bulk. The bulk functions check once per process whether an x86 CPU has AVX
 * and F16C. If it does, they convert eight values per step with vector instructions and hand the
 * leftover values to the scalar functions. Otherwise they loop over the scalar functions.
 */
#include "platform/ml/Float16.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Defined only on x86 builds, where the vector routines and the CPU check below are compiled.
#define TOLVANE_ML_HAVE_F16C_PATH 1
#endif

namespace platform::ml {

uint16_t floatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Moves the float's sign from bit 31 to the half's bit 15.
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const uint32_t exponent = (bits >> 23) & 0xffu;
  uint32_t mantissa = bits & 0x7fffffu;

  if (exponent == 0xffu) {  // infinity or NaN; NaN keeps a set quiet bit
    return static_cast<uint16_t>(sign | 0x7c00u | (mantissa ? 0x200u | (mantissa >> 13) : 0u));
  }
  // Rebias from the float exponent bias (127) to the half's (15): for 1.0f the stored exponent 127
  // becomes 15.
  const int32_t halfExponent = static_cast<int32_t>(exponent) - 127 + 15;
  // A half exponent of 31 or more cannot be represented, so it becomes signed infinity. For
  // example, 65536.0f has exponent 143, which becomes 31.
  if (halfExponent >= 0x1f) return static_cast<uint16_t>(sign | 0x7c00u);
  if (halfExponent <= 0) {
    // Subnormal half (or zero): shift the full significand into place and
    // round the dropped bits to nearest even.
    if (halfExponent < -10) return static_cast<uint16_t>(sign);
    // Restores the implicit leading 1, which a subnormal half must keep among its explicit bits.
    mantissa |= 0x800000u;
    // The value is the 24-bit significand times 2^(halfExponent-15-23), and the half's unit is
    // 2^-24, so the shift is 14-halfExponent. It ranges from 14 (halfExponent 0) to 24
    // (halfExponent -10).
    const uint32_t shift = static_cast<uint32_t>(14 - halfExponent);
    uint32_t half = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1u);
    const uint32_t halfway = 1u << (shift - 1u);
    // If rounding carries into 0x400, the result becomes the smallest normal half, which is the
    // correct bit pattern.
    if (rest > halfway || (rest == halfway && (half & 1u))) ++half;
    return static_cast<uint16_t>(sign | half);
  }
  // The rebiased exponent goes into bits 10 to 14, and the top 10 of the 23 mantissa bits go below
  // it.
  uint32_t half = (static_cast<uint32_t>(halfExponent) << 10) | (mantissa >> 13);
  // These are the 13 dropped bits. 0x1000 is exactly half a unit in the last place of the half.
  const uint32_t rest = mantissa & 0x1fffu;
  // A carry out of the mantissa correctly bumps the exponent (up to infinity).
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;
  return static_cast<uint16_t>(sign | half);
}

float halfToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  const uint32_t exponent = (half >> 10) & 0x1fu;
  uint32_t mantissa = half & 0x3ffu;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {  // subnormal: normalise
      // A subnormal is shifted until its leading 1 reaches bit 10, and e counts the shifts beyond
      // the first. For mantissa 1 (2^-24) that takes 10 shifts, so e is 9 and the exponent is 103,
      // which gives 2^(103-127).
      int32_t e = -1;
      do {
        ++e;
        mantissa <<= 1;
      } while ((mantissa & 0x400u) == 0);
      bits = sign | (static_cast<uint32_t>(127 - 15 - e) << 23) | ((mantissa & 0x3ffu) << 13);
    }
  } else if (exponent == 0x1f) {
    // Infinity or NaN: the float keeps the all-ones exponent, and the mantissa payload moves to
    // the top of the float mantissa.
    bits = sign | 0x7f800000u | (mantissa << 13);
  } else {
    bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

#ifdef TOLVANE_ML_HAVE_F16C_PATH
namespace {

__attribute__((target("avx,f16c"))) void floatToHalfF16c(const float* source, uint16_t* destination,
                                                          std::size_t count) {
  std::size_t i = 0;
  // Whole blocks of eight values go through the vector unit. A count below 8 skips this loop
  // entirely.
  for (; i + 8 <= count; i += 8) {
    const __m256 values = _mm256_loadu_ps(source + i);
    // Rounds to nearest even and suppresses floating-point exceptions.
    const __m128i halves = _mm256_cvtps_ph(values, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), halves);
  }
  for (; i < count; ++i) destination[i] = floatToHalf(source[i]);
}

__attribute__((target("avx,f16c"))) void halfToFloatF16c(const uint16_t* source, float* destination,
                                                          std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i halves = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    _mm256_storeu_ps(destination + i, _mm256_cvtph_ps(halves));
  }
  for (; i < count; ++i) destination[i] = halfToFloat(source[i]);
}

bool hasF16c() {
  // Not every compiler knows "f16c" as a feature name: the CPU is asked directly.
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 1 reports F16C in ECX, and the AVX check is needed because the vector routines
    // also use 256-bit AVX loads and stores.
    return __builtin_cpu_supports("avx") && __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_F16C) != 0;
  }();
  return has;
}

}  // namespace
#endif

void convertFloatToHalf(const float* source, uint16_t* destination, std::size_t count) {
#ifdef TOLVANE_ML_HAVE_F16C_PATH
  // The vector routine returns void, so this returns early and the scalar loop is skipped.
  if (hasF16c()) return floatToHalfF16c(source, destination, count);
#endif
  for (std::size_t i = 0; i < count; ++i) destination[i] = floatToHalf(source[i]);
}

void convertHalfToFloat(const uint16_t* source, float* destination, std::size_t count) {
#ifdef TOLVANE_ML_HAVE_F16C_PATH
  if (hasF16c()) return halfToFloatF16c(source, destination, count);
#endif
  for (std::size_t i = 0; i < count; ++i) destination[i] = halfToFloat(source[i]);
}

}  // namespace platform::ml
