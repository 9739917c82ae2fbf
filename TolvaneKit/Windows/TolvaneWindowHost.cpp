/*
 * Builds one top-level window on the first show and reuses it: the glass backing wraps the built
 * content, fills the window through a margin-less layout, and takes its backdrop from
 * windowBackdrop, which never answers blur.
 */
#include "TolvaneKit/Windows/TolvaneWindowHost.h"

#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "TolvaneKit/Windows/WindowBackdrop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace tolvane::kit {

struct TolvaneWindowHost::Window {
  // Only title, close and minimize are enabled, so there is no maximize button.
  QWidget widget{nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowMinimizeButtonHint};
};

TolvaneWindowHost::TolvaneWindowHost(platform::Appearance& appearance) : appearance_(appearance) {}

// Defined here, where Window is complete, so unique_ptr can delete it.
TolvaneWindowHost::~TolvaneWindowHost() = default;

QWidget* TolvaneWindowHost::window() const { return window_ ? &window_->widget : nullptr; }

void TolvaneWindowHost::show(const std::string& title, platform::Size size, const ContentBuilder& content) {
  if (!window_) {
    window_ = std::make_unique<Window>();
    QWidget& widget = window_->widget;
    widget.setAttribute(Qt::WA_TranslucentBackground);
    widget.setWindowTitle(QString::fromStdString(title));
    // Rounded to whole pixels: 420.6 × 300.4 becomes 421 × 300.
    const QSize fixed(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    widget.setFixedSize(fixed);
    GlassBacking* glass = TolvaneGlass::backing(content(), cornerRadius, glassOpacity);
    // Set once at build; later shows do not re-read the backdrop.
    glass->setBackdrop(windowBackdrop(appearance_));
    auto* layout = new QVBoxLayout(&widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glass);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame(QPoint(0, 0), fixed);
      frame.moveCenter(screen->availableGeometry().center());
      widget.move(frame.topLeft());
    }
  }
  QWidget& widget = window_->widget;
  widget.show();
  // Clears only the minimized bit, keeping any other state.
  widget.setWindowState(widget.windowState() & ~Qt::WindowMinimized);
  widget.raise();
  widget.activateWindow();
}

}  // namespace tolvane::kit
