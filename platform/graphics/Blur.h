#pragma once
// A Gaussian blur of our own for the drawing back end (QPainter has none):
// three box blurs in a row, which come within a few levels of a true
// Gaussian, in time independent of the radius. The radius is the blur's
// reach as the drawing speaks of it; the Gaussian's standard deviation is half
// of it. Pixels beyond the edges count as fully transparent, so a shape near
// an edge fades out rather than smearing its edge colour.

#include <cstdint>

namespace platform {

// Blurs `channels` interleaved 8-bit channels in place (4 for a
// premultiplied ARGB image, 1 for an alpha mask). `stride` is in bytes.
// A radius that is not positive, or not finite, leaves the pixels alone.
void gaussianBlur(std::uint8_t* pixels, int width, int height, int stride, int channels, double radius);

// A wide blur leaves nothing finer than a few pixels, so a picture can be
// drawn `factor` times smaller each way, blurred there by `radius` and
// enlarged again bilinearly (enlargeBilinear) with a result a level or two
// from the full-size blur by the asked radius: drawing small spreads the
// picture by a box of one small pixel and enlarging by a tent of one, and
// the smaller radius leaves room for both.
struct ReducedBlur {
  int factor = 1;
  double radius = 0;
};

// How small to blur by `radius` (in pixels); factor 1 (and `radius` itself)
// for blurs too narrow to gain.
ReducedBlur reducedBlur(double radius);

}  // namespace platform
