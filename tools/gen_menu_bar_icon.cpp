// gen_menu_bar_icon <output.png>
//
// Draws the tray's icon: a waveform of five rounded bars, opaque black on a
// transparent ground. It is a template: only its alpha carries the shape, and
// the application colours it to suit the panel it sits on. 32 × 32 pixels, so
// it stays sharp at the 16 × 16 points of the tray on a doubled-density screen;
// every edge lies on an even pixel, so halving it keeps bars and gaps crisp.
// The drawing is fixed by the constants below; the same PNG every build.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <array>
#include <cstdio>

namespace {

constexpr int side = 32;
// Bar heights in pixels, left to right: loud in the middle, quieter towards
// the ends, uneven like speech. Multiples of 4, so that centred bars start on
// an even row.
constexpr std::array<int, 5> heights = {12, 20, 28, 16, 8};
constexpr int barWidth = 4;
constexpr int gap = 2;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_menu_bar_icon <output.png>\n");
    return 2;
  }
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    const int total = static_cast<int>(heights.size()) * (barWidth + gap) - gap;
    int x = (side - total) / 2;
    for (const int height : heights) {
      QPainterPath bar;
      bar.addRoundedRect(QRectF(x, (side - height) / 2, barWidth, height), barWidth / 2.0, barWidth / 2.0);
      painter.drawPath(bar);
      x += barWidth + gap;
    }
  }
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "gen_menu_bar_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
