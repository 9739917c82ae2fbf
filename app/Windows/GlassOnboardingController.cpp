/*
 * Builds the onboarding view on the first show() and keeps it for the controller's life, as a
 * titled window centred on the primary screen. close() and the view's "Done" callback only close
 * the widget. A later show() therefore reopens the same instance, which isVisible() reports on.
 */
#include "app/Windows/GlassOnboardingController.h"

#include "app/Windows/OnboardingView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace tolvane {

GlassOnboardingController::GlassOnboardingController(PermissionsManager& permissions, AppSettings& settings,
                                                     std::string fnKeyName)
    : permissions_(permissions), settings_(settings), fnKeyName_(std::move(fnKeyName)) {}

GlassOnboardingController::~GlassOnboardingController() = default;

void GlassOnboardingController::show() {
  if (!window_) {
    // "Done" closes this window; the window goes with the controller, so the
    // closure never outlives what it closes.
    auto target = std::make_shared<QPointer<QWidget>>();
    window_ = std::make_unique<OnboardingView>(permissions_, settings_, fnKeyName_, [target] {
      if (*target) (*target)->close();
    });
    *target = window_.get();
    window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window_->setWindowTitle(OnboardingContent::windowTitle);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame(QPoint(0, 0), window_->size());
      frame.moveCenter(screen->availableGeometry().center());
      window_->move(frame.topLeft());
    }
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void GlassOnboardingController::close() {
  if (window_) window_->close();
}

// False before the first show().
bool GlassOnboardingController::isVisible() const { return window_ && window_->isVisible(); }

}  // namespace tolvane
