// Fitting a 90-word draft into the transcript panel at 560 points (524 for
// the text) and 16 points, measured with the application's fonts; against
// the peer, fitting as first written: drop the first word and measure the
// whole rest again with QFontMetricsF::boundingRect until it fits in three
// lines, then measure the one-line width, each a full word-wrapped layout.
// Run with QT_QPA_PLATFORM=offscreen where no display is at hand.

#include "app/Overlays/TranscriptFit.h"
#include "app/Overlays/TranscriptStyle.h"
#include "platform/text/QtFonts.h"
#include "platform/text/QtTextMeasurer.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double panelWidth = 560;
constexpr double textWidth = panelWidth - 36;
constexpr double fontSize = 16;

std::string draft() {
  const std::vector<std::string> vocabulary = {"the",  "quick",     "brown", "fox",     "jumps",   "over",
                                               "a",    "lazy",      "dog",   "while",   "we",      "dictate",
                                               "this", "paragraph", "into",  "another", "program", "locally"};
  std::mt19937 random(90);
  std::string text;
  for (int i = 0; i < 90; ++i) {
    text += (i ? " " : "") + vocabulary[std::uniform_int_distribution<std::size_t>(0, vocabulary.size() - 1)(random)];
  }
  return text;
}

// The application's measurer, counting the layouts it makes.
class CountingMeasurer final : public platform::TextMeasurer {
public:
  platform::FontMetrics metrics(const platform::Font& font) override { return inner.metrics(font); }
  platform::TextLayout layout(const std::string& text, const platform::Font& font, double maxWidth,
                              double lineSpacing) override {
    ++layouts;
    return inner.layout(text, font, maxWidth, lineSpacing);
  }
  platform::QtTextMeasurer inner;
  std::int64_t layouts = 0;
};

void Fit(benchmark::State& state) {
  const std::string text = draft();
  CountingMeasurer measurer;
  for (auto _ : state) {
    auto result = tolvane::TranscriptFit::fit(text, textWidth, fontSize, measurer);
    benchmark::DoNotOptimize(result);
  }
  state.counters["measurements"] =
      benchmark::Counter(static_cast<double>(measurer.layouts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(Fit)->Unit(benchmark::kMicrosecond);

void PeerWordByWord(benchmark::State& state) {
  const QString whole = QString::fromStdString(draft());
  QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
  device.setDotsPerMeterX(2835);
  device.setDotsPerMeterY(2835);
  const QFontMetricsF metrics(platform::qtFont(platform::Font{fontSize}, 72), &device);
  const QString caret = QString::fromUtf8(tolvane::TranscriptStyle::caret);
  const double lineHeight = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
  const double spacing = std::max(std::round(0.21 * fontSize), 3.0);
  std::int64_t calls = 0;
  for (auto _ : state) {
    QStringList words = whole.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto measure = [&](double width) {
      ++calls;
      return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, words.join(QLatin1Char(' ')) + caret);
    };
    auto lines = [&] { return std::lround((spacing + measure(textWidth - 4).height()) / (spacing + lineHeight)); };
    while (words.size() > 1 && lines() >= 4) words.removeFirst();
    const auto count = lines();
    const double width = count <= 1 ? std::min(std::ceil(measure(1e9).width()) + 6, textWidth) : textWidth;
    benchmark::DoNotOptimize(width);
  }
  state.counters["measurements"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(PeerWordByWord)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
