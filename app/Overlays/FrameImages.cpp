/*
 * Turns decoded Qt images into the platform's packed buffers of premultiplied 32-bit pixels, and
 * crops and scales those buffers. cropFrame and loadFrameImage always build a new image, while
 * limitFrameHeight returns its input unchanged when it is already short enough.
 */
#include "app/Overlays/FrameImages.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tolvane {
namespace {

platform::SharedImage fromQImage(const QImage& source) {
  // Converted so that each pixel is one 32-bit word in the layout the platform image stores.
  const QImage converted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto image = std::make_shared<platform::Image>();
  image->width = converted.width();
  image->height = converted.height();
  image->pixels.resize(static_cast<std::size_t>(image->width) * image->height);
  // Each row is copied through constScanLine, taking exactly width pixels, so the result's row
  // stride equals its width.
  for (int y = 0; y < image->height; ++y) {
    std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * image->width, converted.constScanLine(y),
                static_cast<std::size_t>(image->width) * sizeof(std::uint32_t));
  }
  return image;
}

}  // namespace

platform::SharedImage loadFrameImage(const std::filesystem::path& file) {
  QImage image;
  if (!image.load(QString::fromStdString(file.string())) || image.isNull()) return nullptr;
  return fromQImage(image);
}

platform::SharedImage cropFrame(const platform::Image& image, const platform::Rect& viewport) {
  // Written as negated comparisons so that a NaN coordinate or size also fails the test.
  if (!(viewport.width > 0) || !(viewport.height > 0)) return nullptr;
  if (!(viewport.x >= 0) || !(viewport.y >= 0) || !(viewport.maxX() <= image.width) ||
      !(viewport.maxY() <= image.height)) {
    return nullptr;
  }
  // floor and ceil widen a fractional viewport to the whole pixels that cover it; x 0.5 with width
  // 10 gives left 0 and right ceil(10.5) = 11, so 11 pixels wide.
  const int left = static_cast<int>(std::floor(viewport.x));
  const int top = static_cast<int>(std::floor(viewport.y));
  const int width = std::min(static_cast<int>(std::ceil(viewport.maxX())), image.width) - left;
  const int height = std::min(static_cast<int>(std::ceil(viewport.maxY())), image.height) - top;
  auto cropped = std::make_shared<platform::Image>();
  cropped->width = width;
  cropped->height = height;
  cropped->pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = top; y < top + height; ++y) {
    const auto* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    cropped->pixels.insert(cropped->pixels.end(), row + left, row + left + width);
  }
  return cropped;
}

platform::SharedImage limitFrameHeight(platform::SharedImage image, int maxHeight) {
  if (!image || image->height <= maxHeight) return image;
  // This QImage wraps the buffer without copying it; the buffer outlives it, because scaled makes
  // its own copy before the function returns.
  QImage source(reinterpret_cast<const uchar*>(image->pixels.data()), image->width, image->height,
                image->width * 4, QImage::Format_ARGB32_Premultiplied);
  // For example, a 300×600 frame limited to 192 becomes round(300 × 192 / 600) = 96 wide; very
  // thin frames keep at least 1 pixel.
  const int width = std::max(1, static_cast<int>(std::lround(double(image->width) * maxHeight / image->height)));
  return fromQImage(source.scaled(width, maxHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace tolvane
