// One frame of the throw's screen-sized stage drawn through the display list
// and the QPainter back end: the projectile hovering over the landing point,
// and the landing at its flash (both blurred layers: the flash and the
// remains' glow). Two ways of painting it:
// - StageHover, StageLanding: the frame as the stage paints it while a throw
//   runs, through the stage's own panel. Only the part that changes since the
//   frame before (a sixtieth of a second earlier) is repainted: the window
//   system clears that part, the panel clears and draws it.
// - HoverFrame, LandingFrame: the whole image cleared and drawn, as when the
//   stage is first shown or uncovered.
// - WholeThrow: every frame of one throw at 60 frames a second, wind-up,
//   flight, hover and the landing's burst, each repainting only what changed
//   since the frame before, as the stage does. It reports the processor time
//   of the whole process (Qt's helper threads included) per second of throw
//   as `core_share` (1 is a whole core); `worst_frame_ms`, the costliest
//   frame of the throw by its median over all plays (a busy machine's
//   interruptions land on any frame; a frame's own cost comes every time);
//   and `slowest_ms`, the slowest single frame of any play.
// The peer is QImage::fill of the same image alone, the floor of touching
// every pixel once. Arguments: width and height.

#include "app/Overlays/ThrowOverlay.h"
#include "app/Overlays/ThrowOverlayView.h"
#include "platform/graphics/QPainterRenderer.h"
#include "platform/overlay/QtOverlayPanel.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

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

// The part of the stage a repaint covering `changed` touches, in whole pixels.
QRect repaintArea(const platform::Rect& changed, const QRect& whole) {
  const int left = static_cast<int>(std::floor(changed.minX())), top = static_cast<int>(std::floor(changed.minY()));
  return QRect(left, top, static_cast<int>(std::ceil(changed.maxX())) - left,
               static_cast<int>(std::ceil(changed.maxY())) - top)
      .intersected(whole);
}

// The stage's window buffer (the size of the screen, with alpha, as on a
// compositing desktop) repainting what changes from the frame at `now` − a
// frame's interval to the frame at `now`, as the throw's redraw hands it
// over: the window system limits the painter to that part and clears it
// (a translucent window's buffer is cleared before each repaint), then the
// panel paints.
void stageFrame(benchmark::State& state, bool landing) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  ThrowModel model = stageModel(width, height);
  if (landing) model.impactedAt = 1;
  const double now = landing ? 1.04 : 0.5;
  const ThrowOverlayView view(model);
  const platform::Rect changed =
      ThrowOverlayView::extent(view.draw(height, now - tolvane::ThrowOverlay::frameInterval))
          .united(ThrowOverlayView::extent(view.draw(height, now)));
  const QRect whole(0, 0, width, height);
  const QRect area = repaintArea(changed, whole);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.paintEngine()->setSystemClip(QRegion(area));
  const platform::Color label = platform::Color::black(0.85);
  for (auto _ : state) {
    {
      QPainter buffer(&image);
      buffer.setCompositionMode(QPainter::CompositionMode_Source);
      buffer.fillRect(area, Qt::transparent);
    }
    QPainter painter(&image);
    platform::QtOverlayPanel::paint(painter, whole, ThrowOverlayView(model).draw(height, now), label);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["repainted"] = static_cast<double>(area.width()) * area.height() / (static_cast<double>(width) * height);
}

double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Recognition ends 0.8 s after the launch (the projectile hovers for 0.62 s
// of it); the burst then plays for its 0.4 s.
constexpr double impactAfter = 0.8;

void WholeThrow(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const QRect whole(0, 0, width, height);
  const platform::Color label = platform::Color::black(0.85);
  const double interval = tolvane::ThrowOverlay::frameInterval;
  const int frames = static_cast<int>(std::ceil((impactAfter + tolvane::ThrowFlight::burst) / interval)) + 1;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  double total = 0, slowest = 0;
  std::vector<std::vector<double>> costs(static_cast<std::size_t>(frames));
  for (auto _ : state) {
    ThrowModel model = stageModel(width, height);
    std::optional<platform::Rect> lastDrawn;
    for (int i = 0; i < frames; ++i) {
      const double now = i * interval;
      if (now >= impactAfter && !model.impactedAt) model.impactedAt = now;
      const double start = processSeconds();
      const platform::DisplayList frame = ThrowOverlayView(model).draw(height, now);
      const platform::Rect drawn = ThrowOverlayView::extent(frame);
      const QRect area = repaintArea(lastDrawn ? lastDrawn->united(drawn) : drawn, whole);
      lastDrawn = drawn;
      if (!area.isEmpty()) {
        image.paintEngine()->setSystemClip(QRegion(area));
        {
          QPainter buffer(&image);
          buffer.setCompositionMode(QPainter::CompositionMode_Source);
          buffer.fillRect(area, Qt::transparent);
        }
        QPainter painter(&image);
        platform::QtOverlayPanel::paint(painter, whole, frame, label);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
      }
      const double spent = processSeconds() - start;
      total += spent;
      slowest = std::max(slowest, spent);
      costs[static_cast<std::size_t>(i)].push_back(spent);
    }
  }
  double worst = 0;
  for (auto& frame : costs) {
    std::nth_element(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2), frame.end());
    worst = std::max(worst, frame[frame.size() / 2]);
  }
  const double throwSeconds = frames * interval;
  state.counters["core_share"] = total / (static_cast<double>(state.iterations()) * throwSeconds);
  state.counters["worst_frame_ms"] = worst * 1e3;
  state.counters["slowest_ms"] = slowest * 1e3;
  state.counters["frames"] = frames;
}

void StageHover(benchmark::State& state) { stageFrame(state, false); }
void StageLanding(benchmark::State& state) { stageFrame(state, true); }
void HoverFrame(benchmark::State& state) { frame(state, false); }
void LandingFrame(benchmark::State& state) { frame(state, true); }

void PeerFill(benchmark::State& state) {
  QImage image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(WholeThrow)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(StageHover)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(StageLanding)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(HoverFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(LandingFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerFill)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
