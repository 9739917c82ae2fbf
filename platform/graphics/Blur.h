#pragma once
// A Gaussian blur of our own for the drawing back end (QPainter has none):
// three box blurs in a row, which come within a few percent of a true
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

}  // namespace platform
