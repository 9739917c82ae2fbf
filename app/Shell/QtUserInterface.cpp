/*
 * Qt implementation of the user interface. It builds the launch window, onboarding, preferences,
 * HUD and overlay controllers, and wires them to one Desktop bundle of screen, window, appearance,
 * event and text services that this object owns. Alerts run as modal QMessageBox dialogs through a
 * single helper that turns the clicked button into an index. The constructor registers an
 * update-notice presenter with the shared updater, and the destructor removes it, so notices
 * arrive only while this object exists.
 */
#include "app/Shell/QtUserInterface.h"

#include "TolvaneKit/Catalog/TolvaneLineView.h"
#include "TolvaneKit/Updater/TolvaneUpdater.h"
#include "TolvaneKit/Windows/TolvaneWindowHost.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/ErrorToastOverlay.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/HUDPanelController.h"
#include "app/Overlays/ThrowOverlay.h"
#include "app/Overlays/TranscriptPanelOverlay.h"
#include "app/Windows/GlassLaunchWindowController.h"
#include "app/Windows/AppStatePreferences.h"
#include "app/Windows/GlassOnboardingController.h"
#include "app/Windows/QtPreferencesController.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/desktop/QtDesktopEvents.h"
#include "platform/overlay/QtOverlayPanel.h"
#include "platform/screens/EwmhDesktopWindows.h"
#include "platform/screens/QtScreens.h"
#include "platform/text/QtTextMeasurer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace tolvane {
namespace {

// Returns the index of the clicked button. The first button takes the accept role and is the
// default; the last is the Escape button. If the clicked button is none of those made here, as
// when no buttons were given, it returns buttons.size().
std::size_t run(QMessageBox::Icon icon, const std::string& message, const std::string& information,
                const std::vector<std::string>& buttons) {
  QMessageBox box;
  box.setIcon(icon);
  // Plain text, so any markup in a message is shown literally.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(message));
  box.setInformativeText(QString::fromStdString(information));
  std::vector<QAbstractButton*> made;
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    const auto role = index == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
    made.push_back(box.addButton(QString::fromStdString(buttons[index]), role));
  }
  if (!made.empty()) {
    box.setDefaultButton(qobject_cast<QPushButton*>(made.front()));
    box.setEscapeButton(made.back());
  }
  // Raises and activates the box before exec blocks in its own event loop until a button is
  // chosen.
  box.activateWindow();
  box.raise();
  box.exec();
  for (std::size_t index = 0; index < made.size(); ++index) {
    if (box.clickedButton() == made[index]) return index;
  }
  return made.size();
}

}  // namespace

// The desktop services the drawn overlays share.
struct QtUserInterface::Desktop {
  // The overlays and controllers built below hold references into these members, which live as
  // long as this QtUserInterface.
  platform::QtScreens screens;
  platform::EwmhDesktopWindows windows;
  platform::DesktopAppearance appearance;
  platform::QtDesktopEvents events;
  platform::QtTextMeasurer text;
  // The catalog window, built on first use and kept for the process.
  kit::TolvaneWindowHost tolvaneLineWindow{appearance};
};

QtUserInterface::QtUserInterface(platform::MainLoop& loop, platform::Permissions& permissions,
                                 platform::Workspace& workspace, kit::TolvaneCatalog& catalog, std::string fnKeyName,
                                 std::string fnKeysymName)
    : loop_(loop),
      permissions_(permissions),
      workspace_(workspace),
      catalog_(catalog),
      fnKeyName_(std::move(fnKeyName)),
      fnKeysymName_(std::move(fnKeysymName)),
      desktop_(std::make_unique<Desktop>()) {
  // The presenter captures this, which is why the destructor clears it again.
  kit::TolvaneUpdater::shared().setPresenter([this](const kit::UpdateNotice& notice) {
    // An update notice becomes an informational alert with a single button.
    runAlert({Alert::Style::informational, notice.messageText, notice.informativeText, {updateNoticeButton}});
  });
}

QtUserInterface::~QtUserInterface() { kit::TolvaneUpdater::shared().setPresenter(nullptr); }

std::unique_ptr<LaunchWindowController> QtUserInterface::makeLaunchWindow() {
  return std::make_unique<GlassLaunchWindowController>(loop_, desktop_->appearance);
}

std::unique_ptr<OnboardingController> QtUserInterface::makeOnboarding(PermissionsManager& permissions,
                                                                      AppSettings& settings) {
  return std::make_unique<GlassOnboardingController>(permissions, settings, fnKeyName_);
}

std::unique_ptr<PreferencesController> QtUserInterface::makePreferences(std::weak_ptr<AppState> appState) {
  // The coordinator is made on each request from a weak reference, so once the AppState is gone
  // the factory yields nullptr instead of touching a destroyed object.
  return std::make_unique<QtPreferencesController>(
      [appState]() -> std::shared_ptr<PreferencesCoordinator> {
        if (std::shared_ptr<AppState> app = appState.lock()) return std::make_shared<AppStatePreferences>(*app);
        return nullptr;
      },
      QtPreferencesController::Services{loop_, desktop_->appearance, CustomIndicatorStore::shared(), fnKeyName_,
                                        fnKeysymName_});
}

void QtUserInterface::showTolvaneLine() {
  // Opens the catalog window at 420 by 360. The callback builds the view, which is given
  // references to catalog_ and workspace_.
  desktop_->tolvaneLineWindow.show(kit::TolvaneLineView::title, {420, 360},
                                   [this] { return new kit::TolvaneLineView(catalog_, workspace_); });
}

platform::Appearance& QtUserInterface::appearance() { return desktop_->appearance; }

std::unique_ptr<HUDController> QtUserInterface::makeHUD(AppSettings& settings) {
  Desktop& desktop = *desktop_;
  return std::make_unique<HUDPanelController>(
      settings, HUDPanelServices{loop_,
                                 [&desktop] {
                                   return std::make_unique<platform::QtOverlayPanel>(
                                       [&desktop] { return desktop.appearance.labelColor(); });
                                 },
                                 desktop.screens, desktop.windows, permissions_, desktop.appearance, desktop.events,
                                 desktop.text, CustomIndicatorStore::shared(), FrameCache::shared()});
}

OverlayServices QtUserInterface::overlayServices() {
  // The same services as the HUD minus the indicator store and frame cache. The lambda captures
  // the Desktop by reference, valid while this object lives.
  Desktop& desktop = *desktop_;
  return OverlayServices{loop_,
                         [&desktop] {
                           return std::make_unique<platform::QtOverlayPanel>(
                               [&desktop] { return desktop.appearance.labelColor(); });
                         },
                         desktop.screens, desktop.windows, permissions_, desktop.appearance, desktop.events,
                         desktop.text};
}

std::unique_ptr<TranscriptPanelController> QtUserInterface::makeTranscriptPanel(AppSettings& settings) {
  return std::make_unique<TranscriptPanelOverlay>(settings, overlayServices());
}

std::unique_ptr<ErrorToastController> QtUserInterface::makeErrorToast(AppSettings& settings) {
  return std::make_unique<ErrorToastOverlay>(settings, overlayServices());
}

std::unique_ptr<ThrowController> QtUserInterface::makeThrow(AppSettings& settings) {
  return std::make_unique<ThrowOverlay>(settings, overlayServices());
}

std::size_t QtUserInterface::runAlert(const Alert& alert) {
  // Any style other than critical or warning shows the information icon.
  const auto icon = alert.style == Alert::Style::critical  ? QMessageBox::Critical
                    : alert.style == Alert::Style::warning ? QMessageBox::Warning
                                                           : QMessageBox::Information;
  return run(icon, alert.messageText, alert.informativeText, alert.buttons);
}

std::size_t QtUserInterface::runModal(const RelocationAlert& alert) {
  // Relocation alerts show either critical or warning, with no informational look.
  const auto icon = alert.style == RelocationAlert::Style::critical ? QMessageBox::Critical : QMessageBox::Warning;
  return run(icon, alert.messageText, alert.informativeText, alert.buttons);
}

void QtUserInterface::terminate() {
  // A zero-delay timer makes quit run from the event loop after the current handler returns, not
  // in the middle of it.
  QTimer::singleShot(0, [] { QApplication::quit(); });
}

}  // namespace tolvane
