// gen_indicator_sprites <resources folder>
//
// Draws the frames of the five built-in sprite indicators into
// <resources>/Indicators/<Folder>/{listening,transcribing}/NNN.png, with the
// frame counts the catalogue promises. The three pixel designs are 32 × 32
// pixel art (hard edges, scaled without smoothing); the revolver cylinder and
// the copper pan are smooth 128 × 128 drawings whose interesting part lies in
// the catalogue's viewports. Listening loops seamlessly; the revolver's and
// the pan's processing runs settle on a resting last frame, since they play
// once and hold it. Fixed constants only: the same PNGs every build.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double pi = 3.14159265358979323846;

using Draw = std::function<void(QPainter&, int frame, int count)>;

bool writeFrames(const QString& root, const QString& folder, const QString& state, int count, int side, bool smooth,
                 const Draw& draw) {
  const QString directory = root + "/Indicators/" + folder + "/" + state;
  if (!QDir().mkpath(directory)) return false;
  for (int frame = 0; frame < count; ++frame) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setPen(Qt::NoPen);
    draw(painter, frame, count);
    painter.end();
    if (!image.save(directory + QString::asprintf("/%03d.png", frame), "PNG")) return false;
  }
  return true;
}

void px(QPainter& p, int x, int y, int w, int h, QColor colour) { p.fillRect(x, y, w, h, colour); }

// A fox's head: orange with white cheeks and dark ear tips. `lift` raises it,
// `blink` closes the eyes, `earTilt` folds the right ear.
void fox(QPainter& p, int lift, bool blink, int earTilt) {
  const QColor orange(232, 118, 38), cream(250, 238, 222), dark(52, 34, 28);
  const int y = 8 - lift;
  px(p, 7, y - 5, 4, 6, orange);
  px(p, 7, y - 5, 4, 2, dark);
  px(p, 21, y - 5 + earTilt, 4, 6 - earTilt, orange);
  px(p, 21, y - 5 + earTilt, 4, 2, dark);
  px(p, 6, y, 20, 12, orange);
  px(p, 8, y + 12, 16, 4, orange);
  px(p, 6, y + 8, 7, 5, cream);
  px(p, 19, y + 8, 7, 5, cream);
  px(p, 12, y + 13, 8, 5, cream);
  px(p, 14, y + 15, 4, 2, dark);
  px(p, 10, y + (blink ? 6 : 4), 3, blink ? 1 : 3, dark);
  px(p, 19, y + (blink ? 6 : 4), 3, blink ? 1 : 3, dark);
}

// A dog's head: tan with long dark ears; `pant` shows the tongue, `tilt`
// lowers one ear.
void dog(QPainter& p, int lift, bool pant, int tilt) {
  const QColor tan(196, 150, 98), ear(98, 64, 40), dark(40, 28, 22), tongue(232, 96, 110);
  const int y = 7 - lift;
  px(p, 8, y, 16, 15, tan);
  px(p, 4, y + 1, 4, 12 + tilt, ear);
  px(p, 24, y + 1, 4, 12 - tilt, ear);
  px(p, 11, y + 11, 10, 6, tan);
  px(p, 14, y + 11, 4, 3, dark);
  px(p, 11, y + 5, 3, 3, dark);
  px(p, 18, y + 5, 3, 3, dark);
  if (pant) px(p, 15, y + 17, 3, 4, tongue);
}

void pianoKeys(QPainter& p, const std::function<bool(int)>& pressed) {
  const QColor ivory(246, 244, 236), shade(170, 170, 178), ebony(30, 30, 36), lit(120, 190, 255);
  for (int key = 0; key < 7; ++key) {
    const int x = 2 + key * 4;
    px(p, x, 8, 3, 16, pressed(key) ? lit : ivory);
    px(p, x, 23, 3, 1, shade);
  }
  for (int key : {0, 1, 3, 4, 5}) px(p, 4 + key * 4, 8, 2, 9, pressed(10 + key) ? lit.darker(160) : ebony);
}

// A revolver's cylinder seen end on, turned by `angle` radians, inside the
// viewport (0, 12, 128, 104): centred at (64, 64), radius 48.
void cylinder(QPainter& p, double angle) {
  QRadialGradient steel(QPointF(52, 50), 60);
  steel.setColorAt(0, QColor(214, 218, 226));
  steel.setColorAt(1, QColor(92, 98, 110));
  p.setBrush(steel);
  p.drawEllipse(QPointF(64, 64), 48, 48);
  p.setBrush(QColor(60, 64, 72));
  p.drawEllipse(QPointF(64, 64), 9, 9);
  for (int chamber = 0; chamber < 6; ++chamber) {
    const double a = angle + chamber * pi / 3;
    const QPointF centre(64 + 29 * std::cos(a), 64 + 29 * std::sin(a));
    p.setBrush(QColor(28, 30, 36));
    p.drawEllipse(centre, 11, 11);
    p.setBrush(QColor(200, 160, 70));
    p.drawEllipse(centre, 6, 6);
  }
}

// A copper pan from the side inside the viewport (3, 14, 121, 102), with a
// pancake at height `rise` (0 rests in the pan) turned by `flip` radians and
// steam puffs at `phase`.
void pan(QPainter& p, double rise, double flip, double phase) {
  for (int puff = 0; puff < 3; ++puff) {
    const double t = std::fmod(phase + puff / 3.0, 1.0);
    p.setBrush(QColor(255, 255, 255, static_cast<int>(150 * std::sin(pi * t))));
    p.drawEllipse(QPointF(40 + puff * 16, 64 - 40 * t), 5 + 4 * t, 5 + 4 * t);
  }
  p.save();
  p.translate(56, 70 - rise);
  p.scale(1, std::cos(flip));
  p.setBrush(QColor(236, 188, 96));
  p.drawEllipse(QPointF(0, 0), 26, 6);
  p.restore();
  QLinearGradient copper(0, 72, 0, 100);
  copper.setColorAt(0, QColor(232, 140, 84));
  copper.setColorAt(1, QColor(140, 64, 30));
  p.setBrush(copper);
  QPainterPath body;
  body.moveTo(12, 74);
  body.lineTo(100, 74);
  body.quadTo(98, 100, 84, 102);
  body.lineTo(28, 102);
  body.quadTo(14, 100, 12, 74);
  p.drawPath(body);
  p.setBrush(QColor(84, 52, 36));
  p.drawRoundedRect(QRectF(98, 76, 24, 7), 3, 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_indicator_sprites <resources folder>\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  auto phase = [](int frame, int count) { return static_cast<double>(frame) / count; };
  bool ok = true;

  ok &= writeFrames(root, "RetroFox", "listening", 12, 32, false, [&](QPainter& p, int f, int n) {
    fox(p, std::lround(std::sin(2 * pi * phase(f, n)) + 1), f == 9, 0);
  });
  ok &= writeFrames(root, "RetroFox", "transcribing", 8, 32, false,
                    [&](QPainter& p, int f, int) { fox(p, 1, false, f % 4 < 2 ? 0 : 2); });
  ok &= writeFrames(root, "RetroDog", "listening", 12, 32, false,
                    [&](QPainter& p, int f, int) { dog(p, f % 2, true, 0); });
  ok &= writeFrames(root, "RetroDog", "transcribing", 8, 32, false,
                    [&](QPainter& p, int f, int) { dog(p, 1, false, f < 4 ? 2 : -2); });
  ok &= writeFrames(root, "PianoKeys", "listening", 12, 32, false, [&](QPainter& p, int f, int) {
    pianoKeys(p, [f](int key) { return key < 7 ? (key * 5) % 12 == f || (key * 5 + 6) % 12 == f : false; });
  });
  ok &= writeFrames(root, "PianoKeys", "transcribing", 8, 32, false, [&](QPainter& p, int f, int) {
    pianoKeys(p, [f](int key) { return key < 7 ? key == f || key == f - 1 : key - 10 == f - 1; });
  });
  // One chamber's turn (a sixth) per listening loop, so the loop joins up.
  ok &= writeFrames(root, "RealRevolver", "listening", 30, 128, true,
                    [&](QPainter& p, int f, int n) { cylinder(p, pi / 3 * phase(f, n)); });
  // A fast spin that eases into its resting place on the last frame.
  ok &= writeFrames(root, "RealRevolver", "transcribing", 40, 128, true, [&](QPainter& p, int f, int n) {
    const double t = static_cast<double>(f) / (n - 1);
    cylinder(p, 4 * pi * (1 - std::pow(1 - t, 3)));
  });
  ok &= writeFrames(root, "CopperPan", "listening", 24, 128, true,
                    [&](QPainter& p, int f, int n) { pan(p, 0, 0, phase(f, n)); });
  // The pancake goes up, turns over once and lands; it rests for the hold.
  ok &= writeFrames(root, "CopperPan", "transcribing", 36, 128, true, [&](QPainter& p, int f, int n) {
    const double t = std::min(1.0, static_cast<double>(f) / (n - 6));
    pan(p, 48 * std::sin(pi * t), pi * t, phase(f, n));
  });
  if (!ok) {
    std::fprintf(stderr, "gen_indicator_sprites: cannot write below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
