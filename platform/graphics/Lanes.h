#pragma once
// A group of pixels' numbers side by side in one vector register: four
// lanes (SSE2) or eight (AVX2), each with the few operations the coverage
// shaders and the pixel blending use, so that those are written once, as
// templates over the lane type, for both widths.
//
// Eight lanes are two 128-bit halves. What moves numbers between lanes
// (widening pixels to 16-bit channels and narrowing them back, spreading
// a level over a pixel's channels) works within each half exactly as four
// lanes do, so both widths give every pixel the same result.
//
// This header and every template over it are compiled into files built
// for different instruction sets. Each build's copy sits in an inline
// namespace of its own: the linker keeps one copy of an inline function
// or template instance by name, and without distinct names it could hand
// a file built for SSE2 the copy built with AVX2, which then runs on a
// processor without AVX2.

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::lanes {
#if defined(__AVX2__)
inline namespace wide {
#else
inline namespace portable {
#endif

#if defined(__SSE2__)
// Four floats.
struct Lanes4 {
  static constexpr int width = 4;

  // A comparison's result, each lane all ones or all zeros.
  struct Mask {
    __m128 v;
    friend Mask operator&(Mask a, Mask b) { return {_mm_and_ps(a.v, b.v)}; }
    friend Mask operator|(Mask a, Mask b) { return {_mm_or_ps(a.v, b.v)}; }
    friend bool all(Mask m) { return _mm_movemask_ps(m.v) == 0xF; }
    friend bool any(Mask m) { return _mm_movemask_ps(m.v) != 0; }
  };

  // The 8-bit channels of half the pixels widened to 16 bits.
  struct Channels {
    __m128i v;
    static Channels all(std::int16_t value) { return {_mm_set1_epi16(value)}; }
    friend Channels operator+(Channels a, Channels b) { return {_mm_add_epi16(a.v, b.v)}; }
    friend Channels operator-(Channels a, Channels b) { return {_mm_sub_epi16(a.v, b.v)}; }
    friend Channels operator*(Channels a, Channels b) { return {_mm_mullo_epi16(a.v, b.v)}; }
    friend Channels operator>>(Channels a, int bits) { return {_mm_srli_epi16(a.v, bits)}; }
    // Each pixel's alpha in all four of its channels.
    Channels alphas() const {
      return {_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3))};
    }
  };

  // Four premultiplied 0xAARRGGBB pixels.
  struct Pixels {
    __m128i v;
    static Pixels all(std::uint32_t pixel) { return {_mm_set1_epi32(static_cast<int>(pixel))}; }
    static Pixels load(const std::uint32_t* at) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))}; }
    void store(std::uint32_t* at) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
    // table[i] for each lane's i, the lane's value cut to an integer.
    static Pixels lookUp(const std::uint32_t* table, Lanes4 at) {
      const __m128i index = _mm_cvttps_epi32(at.v);
      auto entry = [&](__m128i lanes) { return _mm_cvtsi32_si128(static_cast<int>(table[_mm_cvtsi128_si32(lanes)])); };
      return {_mm_unpacklo_epi64(_mm_unpacklo_epi32(entry(index), entry(_mm_shuffle_epi32(index, 1))),
                                 _mm_unpacklo_epi32(entry(_mm_shuffle_epi32(index, 2)), entry(_mm_shuffle_epi32(index, 3))))};
    }
    bool transparent() const { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }
    // The first two pixels' channels, and the last two's.
    Channels low() const { return {_mm_unpacklo_epi8(v, _mm_setzero_si128())}; }
    Channels high() const { return {_mm_unpackhi_epi8(v, _mm_setzero_si128())}; }
    // low() and high() narrowed back, each channel held to 0…255.
    static Pixels narrowed(Channels low, Channels high) { return {_mm_packus_epi16(low.v, high.v)}; }
    // Channel by channel, without carries from one to the next.
    friend Pixels operator+(Pixels a, Pixels b) { return {_mm_add_epi8(a.v, b.v)}; }
  };

  __m128 v;

  Lanes4() = default;
  explicit Lanes4(__m128 lanes) : v(lanes) {}
  explicit Lanes4(float all) : v(_mm_set1_ps(all)) {}
  // first, first + 1, … counted in integers, so exactly.
  static Lanes4 counting(int first) {
    return Lanes4(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(first), _mm_set_epi32(3, 2, 1, 0))));
  }

  friend Lanes4 operator+(Lanes4 a, Lanes4 b) { return Lanes4(_mm_add_ps(a.v, b.v)); }
  friend Lanes4 operator-(Lanes4 a, Lanes4 b) { return Lanes4(_mm_sub_ps(a.v, b.v)); }
  friend Lanes4 operator*(Lanes4 a, Lanes4 b) { return Lanes4(_mm_mul_ps(a.v, b.v)); }
  friend Lanes4 min(Lanes4 a, Lanes4 b) { return Lanes4(_mm_min_ps(a.v, b.v)); }
  friend Lanes4 max(Lanes4 a, Lanes4 b) { return Lanes4(_mm_max_ps(a.v, b.v)); }
  friend Lanes4 abs(Lanes4 a) { return Lanes4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
  friend Lanes4 sqrt(Lanes4 a) { return Lanes4(_mm_sqrt_ps(a.v)); }
  // To 12 bits.
  friend Lanes4 rcp(Lanes4 a) { return Lanes4(_mm_rcp_ps(a.v)); }

  friend Mask operator<(Lanes4 a, Lanes4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
  friend Mask operator<=(Lanes4 a, Lanes4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
  friend Mask operator>(Lanes4 a, Lanes4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
  friend Mask operator>=(Lanes4 a, Lanes4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
  // `set` where the mask is set, `otherwise` elsewhere.
  friend Lanes4 select(Mask m, Lanes4 set, Lanes4 otherwise) {
    return Lanes4(_mm_or_ps(_mm_and_ps(m.v, set.v), _mm_andnot_ps(m.v, otherwise.v)));
  }

  // Each lane rounded to an integer (ties to even) in all four channels
  // of its pixel: for the pixels of Pixels::low(), and of high().
  Channels levelsOfLow() const {
    const __m128i doubled = spread();
    return {_mm_unpacklo_epi32(doubled, doubled)};
  }
  Channels levelsOfHigh() const {
    const __m128i doubled = spread();
    return {_mm_unpackhi_epi32(doubled, doubled)};
  }

 private:
  __m128i spread() const {
    const __m128i levels = _mm_cvtps_epi32(v);
    const __m128i pairs = _mm_packs_epi32(levels, levels);
    return _mm_unpacklo_epi16(pairs, pairs);
  }
};
#endif

#if defined(__AVX2__)
// Eight floats, the same operations as four.
struct Lanes8 {
  static constexpr int width = 8;

  struct Mask {
    __m256 v;
    friend Mask operator&(Mask a, Mask b) { return {_mm256_and_ps(a.v, b.v)}; }
    friend Mask operator|(Mask a, Mask b) { return {_mm256_or_ps(a.v, b.v)}; }
    friend bool all(Mask m) { return _mm256_movemask_ps(m.v) == 0xFF; }
    friend bool any(Mask m) { return _mm256_movemask_ps(m.v) != 0; }
  };

  struct Channels {
    __m256i v;
    static Channels all(std::int16_t value) { return {_mm256_set1_epi16(value)}; }
    friend Channels operator+(Channels a, Channels b) { return {_mm256_add_epi16(a.v, b.v)}; }
    friend Channels operator-(Channels a, Channels b) { return {_mm256_sub_epi16(a.v, b.v)}; }
    friend Channels operator*(Channels a, Channels b) { return {_mm256_mullo_epi16(a.v, b.v)}; }
    friend Channels operator>>(Channels a, int bits) { return {_mm256_srli_epi16(a.v, bits)}; }
    Channels alphas() const {
      return {_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3))};
    }
  };

  struct Pixels {
    __m256i v;
    static Pixels all(std::uint32_t pixel) { return {_mm256_set1_epi32(static_cast<int>(pixel))}; }
    static Pixels load(const std::uint32_t* at) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))}; }
    void store(std::uint32_t* at) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); }
    static Pixels lookUp(const std::uint32_t* table, Lanes8 at) {
      return {_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), _mm256_cvttps_epi32(at.v), 4)};
    }
    bool transparent() const { return _mm256_testz_si256(v, v) != 0; }
    // Pixels 0, 1 and 4, 5; pixels 2, 3 and 6, 7.
    Channels low() const { return {_mm256_unpacklo_epi8(v, _mm256_setzero_si256())}; }
    Channels high() const { return {_mm256_unpackhi_epi8(v, _mm256_setzero_si256())}; }
    static Pixels narrowed(Channels low, Channels high) { return {_mm256_packus_epi16(low.v, high.v)}; }
    friend Pixels operator+(Pixels a, Pixels b) { return {_mm256_add_epi8(a.v, b.v)}; }
  };

  __m256 v;

  Lanes8() = default;
  explicit Lanes8(__m256 lanes) : v(lanes) {}
  explicit Lanes8(float all) : v(_mm256_set1_ps(all)) {}
  static Lanes8 counting(int first) {
    return Lanes8(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(first), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0))));
  }

  friend Lanes8 operator+(Lanes8 a, Lanes8 b) { return Lanes8(_mm256_add_ps(a.v, b.v)); }
  friend Lanes8 operator-(Lanes8 a, Lanes8 b) { return Lanes8(_mm256_sub_ps(a.v, b.v)); }
  friend Lanes8 operator*(Lanes8 a, Lanes8 b) { return Lanes8(_mm256_mul_ps(a.v, b.v)); }
  friend Lanes8 min(Lanes8 a, Lanes8 b) { return Lanes8(_mm256_min_ps(a.v, b.v)); }
  friend Lanes8 max(Lanes8 a, Lanes8 b) { return Lanes8(_mm256_max_ps(a.v, b.v)); }
  friend Lanes8 abs(Lanes8 a) { return Lanes8(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v)); }
  friend Lanes8 sqrt(Lanes8 a) { return Lanes8(_mm256_sqrt_ps(a.v)); }
  friend Lanes8 rcp(Lanes8 a) { return Lanes8(_mm256_rcp_ps(a.v)); }

  friend Mask operator<(Lanes8 a, Lanes8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
  friend Mask operator<=(Lanes8 a, Lanes8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)}; }
  friend Mask operator>(Lanes8 a, Lanes8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
  friend Mask operator>=(Lanes8 a, Lanes8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)}; }
  friend Lanes8 select(Mask m, Lanes8 set, Lanes8 otherwise) { return Lanes8(_mm256_blendv_ps(otherwise.v, set.v, m.v)); }

  Channels levelsOfLow() const {
    const __m256i doubled = spread();
    return {_mm256_unpacklo_epi32(doubled, doubled)};
  }
  Channels levelsOfHigh() const {
    const __m256i doubled = spread();
    return {_mm256_unpackhi_epi32(doubled, doubled)};
  }

 private:
  __m256i spread() const {
    const __m256i levels = _mm256_cvtps_epi32(v);
    const __m256i pairs = _mm256_packs_epi32(levels, levels);
    return _mm256_unpacklo_epi16(pairs, pairs);
  }
};
#endif

}  // namespace portable / wide
}  // namespace platform::lanes
