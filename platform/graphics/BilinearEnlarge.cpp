#include "platform/graphics/BilinearEnlarge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Where full-size position `i` falls between the small image's pixel
// centres: the one before it (−1 before the first) and the weight, of 256,
// of the one after it.
struct Tap {
  int before;
  std::uint32_t weight;
};

// The position in small pixels is (i + ½) / factor − ½ = (2i + 1 − factor) / 2·factor.
Tap tapAt(int i, int factor) {
  const int numerator = 2 * i + 1 - factor, denominator = 2 * factor;
  const int before = numerator >= 0 ? numerator / denominator : -((denominator - 1 - numerator) / denominator);
  const int rest = numerator - before * denominator;
  return {before, static_cast<std::uint32_t>((rest * 256 + factor) / denominator)};
}

// (a × (256 − w) + b × w + 128) / 256 for `length` bytes.
void blendRows(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t w, std::uint8_t* out, int length) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i half = _mm_set1_epi16(128);
  for (; k + 16 <= length; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    auto mix = [&](__m128i p, __m128i q) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(p, wa), _mm_mullo_epi16(q, wb)), half), 8);
    };
    const __m128i low = mix(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i high = mix(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(low, high));
  }
#endif
  for (; k < length; ++k) out[k] = static_cast<std::uint8_t>((a[k] * (256 - w) + b[k] * w + 128) >> 8);
}

// One pixel's four channels mixed the same way.
void blendPixel(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t w, std::uint8_t* out) {
#if defined(__SSE2__)
  std::int32_t p = 0, q = 0;
  std::memcpy(&p, a, 4);
  std::memcpy(&q, b, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(p), zero);
  const __m128i y = _mm_unpacklo_epi8(_mm_cvtsi32_si128(q), zero);
  const __m128i mixed = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, _mm_set1_epi16(static_cast<short>(256 - w))),
                                  _mm_mullo_epi16(y, _mm_set1_epi16(static_cast<short>(w)))),
                    _mm_set1_epi16(128)),
      8);
  const std::int32_t result = _mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero));
  std::memcpy(out, &result, 4);
#else
  blendRows(a, b, w, out, 4);
#endif
}

}  // namespace

void enlargeBilinear(const PixelRows& small, int factor, const PixelRows& large) {
  if (small.width <= 0 || small.height <= 0 || large.width <= 0 || large.height <= 0 || factor <= 0) return;
  // Along the rows first, into the small image's rows made full width, with
  // a transparent row above and below: each full pixel mixes the two small
  // pixels around it (a transparent one past either end).
  const int rowBytes = large.width * 4;
  thread_local std::vector<std::uint8_t> widened;
  if (widened.size() < static_cast<std::size_t>(small.height + 2) * rowBytes) widened.resize(static_cast<std::size_t>(small.height + 2) * rowBytes);
  std::fill_n(widened.data(), rowBytes, std::uint8_t{0});
  std::fill_n(widened.data() + static_cast<std::ptrdiff_t>(small.height + 1) * rowBytes, rowBytes, std::uint8_t{0});
  const std::uint8_t transparent[4] = {0, 0, 0, 0};
  thread_local std::vector<Tap> across;
  across.resize(static_cast<std::size_t>(large.width));
  for (int x = 0; x < large.width; ++x) across[x] = tapAt(x, factor);
  for (int y = 0; y < small.height; ++y) {
    const std::uint8_t* in = small.pixels + static_cast<std::ptrdiff_t>(y) * small.stride;
    std::uint8_t* out = widened.data() + static_cast<std::ptrdiff_t>(y + 1) * rowBytes;
    auto pixel = [&](int i) { return i >= 0 && i < small.width ? in + i * 4 : transparent; };
    for (int x = 0; x < large.width; ++x) {
      const Tap tap = across[x];
      blendPixel(pixel(tap.before), pixel(tap.before + 1), tap.weight, out + x * 4);
    }
  }
  // Then down the columns, whole rows at a time.
  for (int y = 0; y < large.height; ++y) {
    const Tap tap = tapAt(y, factor);
    const int before = std::clamp(tap.before, -1, small.height) + 1;
    const int after = std::clamp(tap.before + 1, -1, small.height) + 1;
    blendRows(widened.data() + static_cast<std::ptrdiff_t>(before) * rowBytes,
              widened.data() + static_cast<std::ptrdiff_t>(after) * rowBytes, tap.weight,
              large.pixels + static_cast<std::ptrdiff_t>(y) * large.stride, rowBytes);
  }
  // Rows kept for the next enlargement, unless far larger than a glow's.
  constexpr std::size_t keptBytes = std::size_t{4} << 20;
  if (widened.size() > keptBytes) std::vector<std::uint8_t>().swap(widened);
}

}  // namespace platform
