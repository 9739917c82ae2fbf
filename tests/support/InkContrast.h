#pragma once
// Text contrast read from pixels, as a reader meets it: the WCAG relative
// luminance of sRGB colours, their contrast ratio, and the typical contrast
// of a text's ink with what lies under it.
//
// The ink is every pixel that stands apart from its ground; its typical
// contrast is the median of the third farthest from the ground, where the
// glyphs' cores are, so neither the faint antialiased edges nor a single
// extreme pixel decides. Fewer than a few ink pixels is no text at all: 1:1.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace tolvane::test {

inline double relativeLuminance(QColor colour) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

inline double contrastRatio(QColor a, QColor b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct InkContrast {
  int inkPixels = 0;
  double ratio = 1;
  bool darker = false;  // the typical ink is darker than its ground
};

// The ink of `area` of `drawn` (opaque pixels) against `ground(x, y)`, what
// lies under each pixel without the text.
inline InkContrast inkContrast(const QImage& drawn, QRect area, const std::function<QColor(int, int)>& ground) {
  constexpr double apart = 1.1;  // an ink pixel differs from its ground at least this much
  constexpr int fewest = 6;
  struct Ink {
    double ratio;
    bool darker;
  };
  std::vector<Ink> ink;
  const QRect clipped = area.intersected(drawn.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const QColor pixel = drawn.pixelColor(x, y), under = ground(x, y);
      const double ratio = contrastRatio(pixel, under);
      if (ratio >= apart) ink.push_back({ratio, relativeLuminance(pixel) < relativeLuminance(under)});
    }
  }
  InkContrast result;
  result.inkPixels = static_cast<int>(ink.size());
  if (result.inkPixels < fewest) return result;
  std::sort(ink.begin(), ink.end(), [](const Ink& a, const Ink& b) { return a.ratio > b.ratio; });
  const Ink& typical = ink[ink.size() / 3 / 2];
  result.ratio = typical.ratio;
  result.darker = typical.darker;
  return result;
}

// The colour most pixels of each row of `area` have: the ground of a text
// on a fill that may shade from top to bottom (a button's, the glass's rim).
inline std::function<QColor(int, int)> commonColourByRow(const QImage& image, QRect area) {
  std::map<int, QColor> rows;
  const QRect clipped = area.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    std::map<QRgb, int> counts;
    for (int x = clipped.left(); x <= clipped.right(); ++x) ++counts[image.pixel(x, y)];
    rows[y] = QColor::fromRgba(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                 return a.second < b.second;
                               })->first);
  }
  return [rows = std::move(rows)](int, int y) { return rows.at(y); };
}

}  // namespace tolvane::test
