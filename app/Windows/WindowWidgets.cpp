/*
 * Turns platform colours and fonts into Qt ones and builds the windows' labels and drawn views.
 * qtColour resolves a colour against windowInk, and windowFont maps size and weight. plainLabel
 * and runsLabel both finish in styled, which sets the font and the text colour. DrawnView keeps a
 * drawing function and renders its display list on each paint.
 */
#include "app/Windows/WindowWidgets.h"

#include "platform/appearance/Appearance.h"
#include "platform/graphics/QPainterRenderer.h"
#include "platform/text/QtFonts.h"

#include <QPainter>

#include <cmath>

namespace tolvane {

platform::Color windowInk(double alpha) { return platform::labelColor(true).withOpacity(alpha); }

QColor qtColour(const platform::Color& colour) {
  // The colour is resolved against windowInk() first, so colours that depend on the ink take its
  // value before the components go to Qt.
  const platform::Color c = colour.resolved(windowInk());
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.alpha));
}

QFont windowFont(const platform::Font& font, bool rounded) {
  QFont made(rounded ? platform::textFontFamily() : QFont().family());
  // The point size is rounded to whole pixels with a minimum of 1: 12.6 gives 13, and 0.3 gives 1.
  made.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSize))));
  switch (font.weight) {
    case platform::Font::Weight::regular: made.setWeight(QFont::Normal); break;
    case platform::Font::Weight::medium: made.setWeight(QFont::Medium); break;
    case platform::Font::Weight::semibold: made.setWeight(QFont::DemiBold); break;
    case platform::Font::Weight::bold: made.setWeight(QFont::Bold); break;
  }
  return made;
}

namespace {

QLabel* styled(QLabel* label, const platform::Font& font, const platform::Color& colour) {
  label->setFont(windowFont(font));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, qtColour(colour));
  label->setPalette(palette);
  return label;
}

}  // namespace

QVBoxLayout* column(int spacing) {
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QLabel* plainLabel(const std::string& text, const platform::Font& font, const platform::Color& colour) {
  auto* label = new QLabel(QString::fromStdString(text));
  label->setTextFormat(Qt::PlainText);
  return styled(label, font, colour);
}

QLabel* runsLabel(const std::vector<TextRun>& runs, const platform::Font& font, const platform::Color& colour) {
  QString html;
  for (const TextRun& run : runs) {
    // Each run is HTML-escaped before the optional <b> wrap, so a "<" in the text shows literally
    // under RichText.
    const QString escaped = QString::fromStdString(run.text).toHtmlEscaped();
    html += run.bold ? "<b>" + escaped + "</b>" : escaped;
  }
  auto* label = new QLabel(html);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return styled(label, font, colour);
}

// The widget is fixed at the rounded width and height, and its translucent background leaves the
// drawing as the only thing painted.
DrawnView::DrawnView(platform::Size size, Drawing draw, QWidget* parent) : QWidget(parent), draw_(std::move(draw)) {
  setFixedSize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  setAttribute(Qt::WA_TranslucentBackground);
}

void DrawnView::setDrawing(Drawing draw) {
  draw_ = std::move(draw);
  update();
}

void DrawnView::paintEvent(QPaintEvent*) {
  if (!draw_) return;
  QPainter painter(this);
  // The drawing is asked again for the widget's current size at each paint, and the renderer is
  // given windowInk as its ink.
  platform::QPainterRenderer(windowInk())
      .render(draw_({static_cast<double>(width()), static_cast<double>(height())}), painter);
}

}  // namespace tolvane
