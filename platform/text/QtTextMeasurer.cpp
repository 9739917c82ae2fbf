#include "platform/text/QtTextMeasurer.h"

#include "platform/text/QtFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <cmath>

namespace platform {
namespace {

// Measurements are made at 72 dots per inch, where a Qt point is one of ours.
// Fonts and layouts are measured against a device of that resolution: without
// one Qt measures at the screen's resolution, and text measured at 96 dots per
// inch came out a third wider than the renderer draws it.
constexpr double measuringDpi = 72;

const QPaintDevice* measuringDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(measuringDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return &device;
}

}  // namespace

FontMetrics QtTextMeasurer::metrics(const Font& font) {
  const QFontMetricsF m(qtFont(font, measuringDpi), measuringDevice());
  return {m.ascent(), m.descent(), m.leading()};
}

TextLayout QtTextMeasurer::layout(const std::string& text, const Font& font, double maxWidth, double lineSpacing) {
  const QFont qfont = qtFont(font, measuringDpi);
  const QString whole = QString::fromUtf8(text.c_str());
  TextLayout result;
  double y = 0;
  bool firstLine = true;
  // Line feeds end paragraphs; QTextLayout lays out one paragraph at a time.
  for (const QString& paragraph : whole.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, qfont, measuringDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      if (std::isfinite(maxWidth)) {
        line.setLineWidth(std::max(0.0, maxWidth));
      } else {
        line.setNumColumns(static_cast<int>(paragraph.size()) + 1);
      }
      if (!firstLine) y += lineSpacing;
      firstLine = false;
      line.setPosition(QPointF(0, y));
      const QString piece = paragraph.mid(line.textStart(), line.textLength());
      TextLine entry;
      entry.text = piece.trimmed().toStdString();
      entry.frame = {0, y, line.naturalTextWidth(), line.height()};
      entry.baseline = y + line.ascent();
      result.lines.push_back(std::move(entry));
      y += line.height();
    }
    layout.endLayout();
  }
  double width = 0;
  for (const auto& line : result.lines) width = std::max(width, line.frame.width);
  result.size = {width, y};
  return result;
}

}  // namespace platform
