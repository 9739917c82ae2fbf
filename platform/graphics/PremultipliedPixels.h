#pragma once
// Premultiplied 0xAARRGGBB pixels laid over one another, one at a time,
// or a group at a time over a lane type of Lanes.h (four with SSE2, eight
// with AVX2): each channel scaled by 8-bit factors with rounding, as the
// toolkit's own blending does. Files built for different vector
// instructions each get their own copy, in an inline namespace of its own
// (see Lanes.h).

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

}  // namespace portable / wide
}  // namespace platform::pixels
