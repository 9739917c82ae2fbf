// One frame of the throw's screen-sized stage drawn through the display list
// and the QPainter back end: the projectile hovering over the landing point,
// and the landing at its flash (both blurred layers: the flash and the
// remains' glow). The image is cleared first, as the stage panel clears
// before each paint. The peer is QImage::fill of the same image alone, the
// floor of touching every pixel once. Arguments: width and height.

#include "app/Overlays/ThrowOverlayView.h"
#include "platform/graphics/QPainterRenderer.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using tolvane::ThrowModel;
using tolvane::ThrowOverlayView;

ThrowModel stageModel(double width, double height) {
  ThrowModel model;
  model.origin = {width / 2, 31};
  model.impactPoint = {width * 0.3, height * 0.6};
  model.launchedAt = 0;
  model.projectile = tolvane::ThrowProjectile::forIndicator(tolvane::IndicatorKind::retroFox, false);
  return model;
}

void frame(benchmark::State& state, bool landing) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  ThrowModel model = stageModel(width, height);
  if (landing) model.impactedAt = 1;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  const platform::QPainterRenderer renderer;
  // Hover at 0.5 s after the launch; landing 0.04 s after the impact (u = 0.1, the flash's peak).
  const double now = landing ? 1.04 : 0.5;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(ThrowOverlayView(model).draw(height, now), painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void HoverFrame(benchmark::State& state) { frame(state, false); }
void LandingFrame(benchmark::State& state) { frame(state, true); }

void PeerFill(benchmark::State& state) {
  QImage image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(HoverFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(LandingFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerFill)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
