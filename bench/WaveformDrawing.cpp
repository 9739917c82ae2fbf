// One frame of the level waveform (two echoes, the main stroke and its glow)
// drawn through the display list and the QPainter back end into an image, at
// height 48; against the peer, QPainter stroking the same 73-point path once
// with the same gradient pen and no glow. The image is cleared in both.

#include "TolvaneKit/Dizuruvi/DizuruviWaveform.h"
#include "platform/graphics/QPainterRenderer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using tolvane::kit::DizuruviWaveform;

constexpr double height = 48;

DizuruviWaveform waveform() {
  DizuruviWaveform view;
  view.level = 0.6;
  view.maxHeight = height;
  view.coreColor = platform::Color::white();
  return view;
}

void WaveformFrame(benchmark::State& state) {
  const DizuruviWaveform view = waveform();
  const platform::Size size = view.size();
  QImage image(static_cast<int>(std::ceil(size.width)), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
  const platform::QPainterRenderer renderer;
  double t = 1000;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(view.frame(size, t), painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
    t += 1.0 / 60;
  }
}
BENCHMARK(WaveformFrame)->Unit(benchmark::kMicrosecond);

void PeerSingleStroke(benchmark::State& state) {
  const DizuruviWaveform view = waveform();
  const platform::Size size = view.size();
  QImage image(static_cast<int>(std::ceil(size.width)), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
  double t = 1000;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    const auto points = DizuruviWaveform::wave(size, view.amplitude(height, t), t);
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x, points[i].y);
    QLinearGradient gradient(0, 0, size.width, 0);
    gradient.setColorAt(0, QColor::fromRgbF(0.3f, 0.66f, 1.0f, 0.0f));
    gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.97f));
    gradient.setColorAt(1, QColor::fromRgbF(0.3f, 0.66f, 1.0f, 0.0f));
    QPen pen(QBrush(gradient), view.mainWidth(height), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, pen);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
    t += 1.0 / 60;
  }
}
BENCHMARK(PeerSingleStroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
