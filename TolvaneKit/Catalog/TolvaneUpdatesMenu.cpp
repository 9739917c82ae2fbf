/*
 * Adds the update check and the catalog item to a menu. On each trigger, the catalog item's
 * lambda, which holds a copy of the services references, shows the one shared window host and
 * hands it a factory that builds a TolvaneLineView.
 */
#include "TolvaneKit/Catalog/TolvaneUpdatesMenu.h"

#include "TolvaneKit/Catalog/TolvaneLineView.h"
#include "TolvaneKit/Updater/TolvaneUpdater.h"
#include "TolvaneKit/Windows/TolvaneWindowHost.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace tolvane::kit {
namespace {

// The one catalog window every menu's item brings up; it lives for the process.
TolvaneWindowHost& catalogWindow(platform::Appearance& appearance) {
  // Allocated on first use and never deleted, so the host stays valid for every later menu; it
  // keeps the appearance passed on that first call.
  static TolvaneWindowHost& host = *new TolvaneWindowHost(appearance);
  return host;
}

}  // namespace

void TolvaneUpdatesMenu::addItems(QMenu& menu, TolvaneLineServices services) {
  QAction* check = menu.addAction(checkForUpdatesTitle);
  QObject::connect(check, &QAction::triggered, [] { TolvaneUpdater::shared().checkForUpdates(); });
  QAction* line = menu.addAction(tolvaneLineTitle);
  QObject::connect(line, &QAction::triggered, [services] {
    catalogWindow(services.appearance)
        .show(TolvaneLineView::title, {420, 360},
              [services] { return new TolvaneLineView(services.catalog, services.workspace); });
  });
}

}  // namespace tolvane::kit
