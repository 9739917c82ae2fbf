/*
 * Lays out one permission row from its PermissionRowContent and paints a faint rounded backing
 * behind it. A granted row gets a green check icon and a "Granted" label. Otherwise it gets an
 * orange dashed icon and an "Enable" button that runs the given action.
 */
#include "app/Windows/PermissionRow.h"

#include "app/Windows/SystemColors.h"
#include "app/Windows/WindowSymbols.h"
#include "app/Windows/WindowWidgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

using Weight = platform::Font::Weight;

PermissionRow::PermissionRow(const PermissionRowContent& content, std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
  // The row is named by its title, for example "Microphone", so it can be found by object name.
  setObjectName(QString::fromStdString(content.title));
  // A translucent background leaves only the rounded shape painted in paintEvent visible over the
  // window's dark fill.
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(12);
  const std::string symbol = content.granted ? "checkmark.circle.fill" : "circle.dashed";
  const platform::Color colour = content.granted ? SystemColors::green : SystemColors::orange;
  auto* icon = new DrawnView({18, 18}, [symbol, colour](platform::Size size) {
    return windowSymbol(symbol, {0, 0, size.width, size.height}, colour);
  });
  icon->setObjectName("stateIcon");
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  texts->addWidget(plainLabel(content.title, {13, Weight::semibold}, platform::Color::white()));
  texts->addWidget(plainLabel(content.detail, {10}, platform::Color::white(0.5)));
  layout->addLayout(texts);
  layout->addStretch(1);
  if (content.granted) {
    layout->addWidget(plainLabel(OnboardingContent::grantedText, {11, Weight::medium}, SystemColors::green));
  } else {
    auto* enable = new QPushButton(OnboardingContent::enableTitle);
    // With auto-default off, the button never takes the default-button role when it gains focus.
    enable->setAutoDefault(false);
    // The action is moved into the lambda, and an empty action makes the click do nothing.
    connect(enable, &QPushButton::clicked, this, [action = std::move(action)] {
      if (action) action();
    });
    layout->addWidget(enable);
  }
}

void PermissionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 10, 10);
  // The fill is white at alpha 10 of 255 with a 10-point radius, over the whole row.
  painter.fillPath(shape, QColor(255, 255, 255, 10));
}

}  // namespace tolvane
