/*
 * Finds the index of the largest logit in two passes. One scan finds the largest non-NaN value,
 * and a second returns the first index holding that value, so the earliest of equal maxima wins.
 * Both scans take sixteen floats per SSE2 step when that is available and finish with a scalar
 * loop. The MultiArray overload reads contiguous float32 storage in place and widens any other
 * array into a per-thread buffer first.
 */
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"

#include "platform/ml/Float16.h"

#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaro::ArrayArgmax {

namespace ml = platform::ml;

namespace {

// The largest value that is not NaN, or −∞ when there is none.
float largest(const float* values, std::size_t count) {
  float best = -std::numeric_limits<float>::infinity();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four accumulators of four lanes; _mm_max_ps(x, m) answers m when x is NaN.
  __m128 m0 = _mm_set1_ps(best), m1 = m0, m2 = m0, m3 = m0;
  for (; i + 16 <= count; i += 16) {
    m0 = _mm_max_ps(_mm_loadu_ps(values + i), m0);
    m1 = _mm_max_ps(_mm_loadu_ps(values + i + 4), m1);
    m2 = _mm_max_ps(_mm_loadu_ps(values + i + 8), m2);
    m3 = _mm_max_ps(_mm_loadu_ps(values + i + 12), m3);
  }
  alignas(16) float lanes[4];
  // Folds the four accumulators into four lanes, then into one scalar; lanes still at −∞ never
  // replace best.
  _mm_store_ps(lanes, _mm_max_ps(_mm_max_ps(m0, m1), _mm_max_ps(m2, m3)));
  for (float lane : lanes)
    if (lane > best) best = lane;
#endif
  // Handles the remainder, or every value when SSE2 is absent. A NaN compares false here, so it is
  // never taken.
  for (; i < count; ++i)
    if (values[i] > best) best = values[i];
  return best;
}

std::int64_t firstEqual(const float* values, std::size_t count, float target) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 wanted = _mm_set1_ps(target);
  for (; i + 16 <= count; i += 16) {
    const int mask = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + i), wanted)) |
                     _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + i + 4), wanted)) << 4 |
                     _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + i + 8), wanted)) << 8 |
                     _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + i + 12), wanted)) << 12;
    // Bit k of the mask marks a match at i + k, so the lowest set bit gives the first equal value.
    // For example, mask 0b1000 at i = 32 yields 35.
    if (mask != 0) return static_cast<std::int64_t>(i) + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; i < count; ++i)
    if (values[i] == target) return static_cast<std::int64_t>(i);
  // In that case largest answered −∞, and no NaN equals it.
  return 0;  // every value is NaN
}

}  // namespace

std::int64_t argmax(std::span<const float> values) {
  if (values.empty()) return -1;
  return firstEqual(values.data(), values.size(), largest(values.data(), values.size()));
}

std::int64_t argmax(const ml::MultiArray& array) {
  if (array.count() == 0) return -1;
  if (array.dataType() == ml::DataType::float32 && array.isContiguous())
    return argmax(std::span<const float>(array.data<float>(), static_cast<std::size_t>(array.count())));
  // Reuses one buffer per thread across calls; the span below only borrows it for the duration of
  // this call.
  thread_local std::vector<float> widened;
  if (array.dataType() == ml::DataType::float16 && array.isContiguous()) {
    widened.resize(static_cast<std::size_t>(array.count()));
    ml::convertHalfToFloat(array.data<std::uint16_t>(), widened.data(), widened.size());
  } else {
    // Non-contiguous arrays and other element types are read through floatValues.
    widened = array.floatValues();
  }
  return argmax(std::span<const float>(widened));
}

}  // namespace tessaro::ArrayArgmax
