#pragma once
// What a compositor that blurs behind a window puts under it: the part of the
// wallpaper the window covers, blurred the way such compositors blur (three
// box blurs in a row, close to a Gaussian), with the wallpaper around the
// window blurred into its edges. The wallpapers span what a desktop can
// show: white, black, mid-grey, and black and white squares larger than the
// blur, so that under a panel the blurred ground runs from near black through
// every grey to near white, edges under the text included.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tolvane::test {

enum class Wallpaper { white, black, midGrey, squares };

struct WallpaperCase {
  Wallpaper kind;
  const char* name;
};
inline constexpr std::array<WallpaperCase, 4> wallpapers{{{Wallpaper::white, "white wallpaper"},
                                                          {Wallpaper::black, "black wallpaper"},
                                                          {Wallpaper::midGrey, "mid-grey wallpaper"},
                                                          {Wallpaper::squares, "black and white squares"}}};

namespace detail {

// One box blur of `radius` pixels along rows (`horizontal`) or columns, in
// place; pixels beyond the border repeat the border.
inline void boxBlur(QImage& image, int radius, bool horizontal) {
  const int lines = horizontal ? image.height() : image.width();
  const int length = horizontal ? image.width() : image.height();
  std::vector<std::array<int, 3>> line(static_cast<std::size_t>(length));
  const int span = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    for (int i = 0; i < length; ++i) {
      const QRgb pixel = horizontal ? image.pixel(i, l) : image.pixel(l, i);
      line[static_cast<std::size_t>(i)] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }
    auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
    std::array<int, 3> sum{0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
      for (int c = 0; c < 3; ++c) sum[c] += at(i)[c];
    }
    for (int i = 0; i < length; ++i) {
      const QRgb blurred = qRgb((sum[0] + span / 2) / span, (sum[1] + span / 2) / span, (sum[2] + span / 2) / span);
      if (horizontal) {
        image.setPixel(i, l, blurred);
      } else {
        image.setPixel(l, i, blurred);
      }
      for (int c = 0; c < 3; ++c) sum[c] += at(i + radius + 1)[c] - at(i - radius)[c];
    }
  }
}

}  // namespace detail

// The blurred wallpaper under a window of `size` pixels, at `scale` pixels
// per point: squares of 24 points, a blur of about 4.5 points' standard
// deviation. The window lies off the squares' grid, so their edges cross it.
inline QImage blurredWallpaper(Wallpaper kind, QSize size, double scale) {
  const int radius = static_cast<int>(std::lround(4 * scale));  // one box: 9 points wide
  const int margin = 3 * radius;
  QImage image(size.width() + 2 * margin, size.height() + 2 * margin, QImage::Format_RGB32);
  switch (kind) {
    case Wallpaper::white:
      image.fill(Qt::white);
      break;
    case Wallpaper::black:
      image.fill(Qt::black);
      break;
    case Wallpaper::midGrey:
      image.fill(QColor(128, 128, 128));
      break;
    case Wallpaper::squares: {
      image.fill(Qt::white);
      const double square = 24 * scale;
      const double offsetX = 7 * scale, offsetY = 5 * scale;
      QPainter painter(&image);
      for (int row = -1; row * square < image.height(); ++row) {
        for (int column = -1; column * square < image.width(); ++column) {
          if ((row + column) % 2 == 0) continue;
          painter.fillRect(QRectF(column * square + offsetX, row * square + offsetY, square, square), Qt::black);
        }
      }
      break;
    }
  }
  for (int pass = 0; pass < 3; ++pass) {
    detail::boxBlur(image, radius, true);
    detail::boxBlur(image, radius, false);
  }
  return image.copy(margin, margin, size.width(), size.height()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace tolvane::test
