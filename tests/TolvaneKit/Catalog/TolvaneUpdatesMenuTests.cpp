// The kit's two menu items: appended to any menu, as often as asked, all
// reaching the same updater and the same catalog window.

#include "TolvaneKit/Catalog/TolvaneUpdatesMenu.h"

#include "TolvaneKit/Catalog/TolvaneCatalog.h"
#include "TolvaneKit/Catalog/TolvaneLineView.h"
#include "TolvaneKit/Updater/TolvaneUpdater.h"
#include "platform/appearance/SettableAppearance.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/http/HttpClient.h"
#include "platform/workspace/SettableWorkspace.h"
#include "tests/support/QtOffscreen.h"
#include "tests/support/RunLoopUntil.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace tolvane::kit {
namespace {

// Whether `window` holds the catalog view. The view declares no meta-object
// of its own, so findChild<TolvaneLineView*> would take any child widget for it.
bool holdsCatalogView(const QWidget& window) {
  for (QWidget* child : window.findChildren<QWidget*>())
    if (dynamic_cast<TolvaneLineView*>(child) != nullptr) return true;
  return false;
}

TEST(TolvaneUpdatesMenuTest, TwoCallsAddFourWorkingItemsSharingOneCatalogWindow) {
  test::ensureOffscreenApplication();
  // What the menus stand on lives as long as the process's catalog window.
  static platform::VirtualMainLoop& loop = *new platform::VirtualMainLoop;
  // Nothing listens there: the refresh the window starts fails quickly.
  static TolvaneCatalog& catalog =
      *new TolvaneCatalog(loop, platform::createHttpClient(), "http://127.0.0.1:9/tolvane/catalog.json");
  static platform::SettableWorkspace& workspace = *new platform::SettableWorkspace;
  static platform::SettableAppearance& appearance = *new platform::SettableAppearance;

  QMenu menu;
  menu.addAction("Existing");
  TolvaneUpdatesMenu::addItems(menu, {catalog, workspace, appearance});
  TolvaneUpdatesMenu::addItems(menu, {catalog, workspace, appearance});
  const auto actions = menu.actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), "Existing");
  for (int pair : {1, 3}) {
    EXPECT_EQ(actions[pair]->text(), "Check for Updates…");
    EXPECT_EQ(actions[pair + 1]->text(), "The Tolvane Line…");
  }

  int notices = 0;
  TolvaneUpdater::shared().setPresenter([&notices](const UpdateNotice&) { ++notices; });
  TolvaneUpdater::shared().start();
  actions[1]->trigger();
  actions[3]->trigger();
  EXPECT_EQ(notices, 2);
  TolvaneUpdater::shared().setPresenter(nullptr);

  auto catalogWindows = [] {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (holdsCatalogView(*widget) && widget->isVisible()) ++count;
    }
    return count;
  };
  actions[2]->trigger();
  actions[4]->trigger();
  EXPECT_EQ(catalogWindows(), 1);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (holdsCatalogView(*widget)) {
      EXPECT_EQ(widget->windowTitle(), "The Tolvane Line");
      EXPECT_EQ(widget->size(), QSize(420, 360));
      widget->close();
    }
  }
  EXPECT_TRUE(test::runLoopUntil(loop, [] { return !*catalog.isLoading; })) << "the window's refresh ends";
}

}  // namespace
}  // namespace tolvane::kit
