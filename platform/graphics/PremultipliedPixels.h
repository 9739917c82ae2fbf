#pragma once
// Premultiplied 0xAARRGGBB pixels laid over one another, one at a time,
// four at a time (SSE2) or eight (AVX2): each channel scaled by 8-bit
// factors with rounding, as the toolkit's own blending does. Files built
// for different vector instructions each get their own copy, in an inline
// namespace of its own.

#include "platform/graphics/Lanes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::pixels {
#if defined(__AVX2__)
inline namespace wide {
#else
inline namespace portable {
#endif

// Each 8-bit channel of `x` times a/255, rounded to nearest: two channels
// at a time in 16-bit lanes, (t + t / 256) / 256 with t = x·a + 128.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ff) * a + 0x800080;
  t = ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a + 0x800080;
  x = (x + ((x >> 8) & 0xff00ff)) & 0xff00ff00;
  return x | t;
}

// `source` over `pixel`; a transparent source leaves the pixel exactly as it was.
inline void blend(std::uint32_t& pixel, std::uint32_t source) {
  pixel = source + byteMul(pixel, 255 - (source >> 24));
}

// `color` covering a fraction `coverage` of a pixel.
inline std::uint32_t covered(std::uint32_t color, double coverage) {
  if (!(coverage > 0)) return 0;
  if (coverage >= 1) return color;
  return byteMul(color, static_cast<std::uint32_t>(coverage * 255 + 0.5));
}

#if defined(__SSE2__)
// A group of pixels at a time, four (SSE2) or eight (AVX2) by the lane
// type `L`, with the arithmetic of the functions above. The row shaders
// call these for every group: they are inlined by force, since the
// compiler leaves templates that other files may share out of line more
// readily than a file's own functions, and out of line they made the
// landing frame about a tenth slower.

// Each 16-bit channel of `channels` times the matching one of `by` / 255,
// rounded.
template <typename Channels>
Channels scaled(Channels channels, Channels by) {
  const Channels t = channels * by + Channels::all(128);
  return (t + (t >> 8)) >> 8;
}

// The premultiplied `source` pixels over the group at `pixels`.
template <typename L>
[[gnu::always_inline]] inline void blend(std::uint32_t* pixels, typename L::Pixels source) {
  using Pixels = typename L::Pixels;
  using Channels = typename L::Channels;
  // Nothing drawn leaves the pixels; over transparent ones (most of an
  // overlay) the source is the result.
  if (source.transparent()) return;
  const Pixels below = Pixels::load(pixels);
  if (below.transparent()) {
    source.store(pixels);
    return;
  }
  auto kept = [](Channels under, Channels over) { return scaled(under, Channels::all(255) - over.alphas()); };
  (Pixels::narrowed(kept(below.low(), source.low()), kept(below.high(), source.high())) + source).store(pixels);
}

// The same over the first `count` (fewer than a group) of them; the
// pixels after them are neither read nor written.
template <typename L>
[[gnu::always_inline]] inline void blendPart(std::uint32_t* pixels, typename L::Pixels source, int count) {
  alignas(sizeof source) std::uint32_t part[L::width] = {};
  std::memcpy(part, pixels, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
  blend<L>(part, source);
  std::memcpy(pixels, part, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

// `color` at a group's coverages of 0…1, one per pixel.
template <typename L>
[[gnu::always_inline]] inline typename L::Pixels covered(std::uint32_t color, L coverage) {
  using Pixels = typename L::Pixels;
  const L levels = min(max(coverage, L(0.0f)), L(1.0f)) * L(255.0f);
  const auto channels = Pixels::all(color).low();
  return Pixels::narrowed(scaled(channels, levels.levelsOfLow()), scaled(channels, levels.levelsOfHigh()));
}
#endif

#if defined(__SSE2__)
// Each 16-bit lane of `wide` times the matching lane of `by` / 255, rounded.
inline __m128i scaledLanes(__m128i wide, __m128i by) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(wide, by), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four premultiplied `source` pixels over the four at `pixels`.
inline void blendFour(std::uint32_t* pixels, __m128i source) {
  const __m128i zero = _mm_setzero_si128();
  // Nothing drawn leaves the pixels; over transparent ones (most of an
  // overlay) the source is the result.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(source, zero)) == 0xFFFF) return;
  const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(below, zero)) == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), source);
    return;
  }
  const __m128i full = _mm_set1_epi16(255);
  auto kept = [&](__m128i wide, __m128i sourceWide) {
    // Each source pixel's alpha in all four of its channels.
    __m128i alpha = _mm_shufflelo_epi16(sourceWide, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    return scaledLanes(wide, _mm_sub_epi16(full, alpha));
  };
  const __m128i low = kept(_mm_unpacklo_epi8(below, zero), _mm_unpacklo_epi8(source, zero));
  const __m128i high = kept(_mm_unpackhi_epi8(below, zero), _mm_unpackhi_epi8(source, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_add_epi8(_mm_packus_epi16(low, high), source));
}

// The same over the first `count` (under four) of them; the pixels after
// them are neither read nor written.
inline void blendFourPart(std::uint32_t* pixels, __m128i source, int count) {
  alignas(16) std::uint32_t part[4] = {};
  std::memcpy(part, pixels, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
  blendFour(part, source);
  std::memcpy(pixels, part, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

// `color` at four coverages of 0…1, one per pixel.
inline __m128i coveredFour(std::uint32_t color, __m128 coverage) {
  const __m128 clamped = _mm_min_ps(_mm_max_ps(coverage, _mm_setzero_ps()), _mm_set1_ps(1));
  const __m128i levels = _mm_cvtps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(255)));
  const __m128i wide = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
  const __m128i pairs = _mm_packs_epi32(levels, levels);
  const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs);
  return _mm_packus_epi16(scaledLanes(wide, _mm_unpacklo_epi32(doubled, doubled)),
                          scaledLanes(wide, _mm_unpackhi_epi32(doubled, doubled)));
}
#endif

#if defined(__AVX2__)
// The same eight at a time: within each 128-bit half the lanes are
// unpacked, scaled and packed back exactly as four at a time.
inline __m256i scaledLanes(__m256i wide, __m256i by) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(wide, by), _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

inline void blendEight(std::uint32_t* pixels, __m256i source) {
  const __m256i zero = _mm256_setzero_si256();
  if (_mm256_testz_si256(source, source)) return;
  const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  if (_mm256_testz_si256(below, below)) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), source);
    return;
  }
  const __m256i full = _mm256_set1_epi16(255);
  auto kept = [&](__m256i wide, __m256i sourceWide) {
    __m256i alpha = _mm256_shufflelo_epi16(sourceWide, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm256_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    return scaledLanes(wide, _mm256_sub_epi16(full, alpha));
  };
  const __m256i low = kept(_mm256_unpacklo_epi8(below, zero), _mm256_unpacklo_epi8(source, zero));
  const __m256i high = kept(_mm256_unpackhi_epi8(below, zero), _mm256_unpackhi_epi8(source, zero));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels),
                      _mm256_add_epi8(_mm256_packus_epi16(low, high), source));
}

inline void blendEightPart(std::uint32_t* pixels, __m256i source, int count) {
  alignas(32) std::uint32_t part[8] = {};
  std::memcpy(part, pixels, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
  blendEight(part, source);
  std::memcpy(pixels, part, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

inline __m256i coveredEight(std::uint32_t color, __m256 coverage) {
  const __m256 clamped = _mm256_min_ps(_mm256_max_ps(coverage, _mm256_setzero_ps()), _mm256_set1_ps(1));
  const __m256i levels = _mm256_cvtps_epi32(_mm256_mul_ps(clamped, _mm256_set1_ps(255)));
  const __m256i wide = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), _mm256_setzero_si256());
  const __m256i pairs = _mm256_packs_epi32(levels, levels);
  const __m256i doubled = _mm256_unpacklo_epi16(pairs, pairs);
  return _mm256_packus_epi16(scaledLanes(wide, _mm256_unpacklo_epi32(doubled, doubled)),
                             scaledLanes(wide, _mm256_unpackhi_epi32(doubled, doubled)));
}
#endif

}  // namespace portable / wide
}  // namespace platform::pixels
