/*
 * Builds the preferences window on demand and keeps it. The first show asks `connect` for the
 * coordinator, then creates the chooser, the model over it and the window host. Every show asks
 * the host to show the window, passing a factory that builds the view. The destructor detaches the
 * view before the host goes away.
 */
#include "app/Windows/QtPreferencesController.h"

#include "TolvaneKit/Windows/TolvaneWindowHost.h"
#include "app/Windows/PreferencesCoordinator.h"
#include "app/Windows/PreferencesModel.h"
#include "app/Windows/PreferencesView.h"
#include "app/Windows/QtFileChooser.h"
#include "platform/log/SystemLog.h"

namespace tolvane {

QtPreferencesController::QtPreferencesController(Connect connect, Services services)
    : connect_(std::move(connect)), services_(std::move(services)) {}

QtPreferencesController::~QtPreferencesController() {
  // The window goes first, while the model it shows still exists; its hide
  // must not reach the coordinator.
  if (view_ != nullptr) view_->detach();
  host_.reset();
}

void QtPreferencesController::show() {
  if (!host_) {
    coordinator_ = connect_ ? connect_() : nullptr;
    // If `connect` is missing or returns nothing, nothing is built and host_ stays empty, so a
    // later show tries to connect again.
    if (!coordinator_) return;
    chooser_ = std::make_unique<QtFileChooser>();
    model_ = std::make_unique<PreferencesModel>(PreferencesModel::Services{
        *coordinator_, services_.loop, *chooser_, services_.indicators, {}, services_.fnKeyName});
    host_ = std::make_unique<kit::TolvaneWindowHost>(services_.appearance);
  }
  // The factory records the view it makes so the destructor can detach it.
  host_->show(PreferencesModel::windowTitle, {PreferencesModel::width, PreferencesModel::height}, [this] {
    view_ = new PreferencesView(*model_, services_.fnKeysymName);
    return view_;
  });
  // The parent is set only after show, so that host_->window() is there and the dialogs open over
  // it.
  chooser_->setParent(host_->window());
  platform::systemLog()->write(platform::LogLevel::info, "Tolvane Voice", "Windows", "preferences window shown");
}

}  // namespace tolvane
