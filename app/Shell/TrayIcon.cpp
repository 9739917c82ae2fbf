/*
 * Builds the tray icon from one Parts object that owns the menu-bar panel, the Qt tray icon, its
 * context menu and a zero-interval single-shot timer. A plain click and the "Open…" entry both go
 * to openPanel, which shows the panel or hides it when it is already up. Changes to the app state
 * or to its settings only restart the timer, so refresh rebuilds the tooltip once per burst of
 * changes.
 */
#include "app/Shell/TrayIcon.h"

#include "app/Core/AppState.h"
#include "app/Shell/MenuBarIcon.h"
#include "platform/folders/Folders.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace tolvane {
namespace {

// A menu entry's text is plain: "&" would otherwise mark a shortcut letter.
QString plain(const std::string& text) {
  // Doubling "&" makes Qt show it literally, and a line break becomes a space, so "A & B\nC" gives
  // "A && B C".
  QString result = QString::fromStdString(text);
  result.replace('&', "&&");
  result.replace('\n', ' ');
  return result;
}

}  // namespace

// Members are destroyed in reverse order, so the two subscriptions go first and no change can
// restart the timer after it is gone.
struct TrayIcon::Parts {
  AppState& app;
  MenuBarShell shell;
  MenuBarView panel;
  QSystemTrayIcon tray;
  QMenu menu;
  QTimer refreshSoon;
  platform::Subscription appChanges;
  platform::Subscription settingsChanges;

  Parts(AppState& appState, MenuBarShell menuBarShell)
      : app(appState), shell(menuBarShell), panel(appState, std::move(menuBarShell)) {
    QAction* open = menu.addAction(openTitle);
    QObject::connect(open, &QAction::triggered, [this] { openPanel(); });
    menu.addSeparator();
    QAction* preferences = menu.addAction(preferencesTitle);
    QObject::connect(preferences, &QAction::triggered, [this] { app.showPreferences(); });
    menu.addSeparator();
    QAction* quit = menu.addAction(quitTitle);
    // An empty quit callback makes "Quit" do nothing.
    QObject::connect(quit, &QAction::triggered, [this] {
      if (shell.quit) shell.quit();
    });

    tray.setIcon(menuBarIcon(platform::XdgFolders::shared().resources()));
    tray.setContextMenu(&menu);
    // Only Trigger, a plain click, opens the panel; the context menu is left to Qt.
    QObject::connect(&tray, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) openPanel();
    });

    // Observers hear a change before it is stored: read the values on the
    // next turn of the loop, once per burst of changes.
    refreshSoon.setSingleShot(true);
    // With interval 0 the timer fires on the next turn of the loop; restarting it while it is
    // pending does not queue a second timeout.
    refreshSoon.setInterval(0);
    QObject::connect(&refreshSoon, &QTimer::timeout, [this] { refresh(); });
    appChanges = app.objectWillChange.subscribe([this] { refreshSoon.start(); });
    settingsChanges = app.settings().objectWillChange.subscribe([this] { refreshSoon.start(); });
    // The tooltip is filled once now, since no change may come before the icon is shown.
    refresh();
    tray.show();
  }

  void openPanel() {
    // A second click on the icon closes the open panel instead of popping it up again.
    if (panel.isVisible()) {
      panel.dismissMenuPanel();
      return;
    }
    // Some trays report no geometry, so an invalid or empty rectangle falls back to a 1×1
    // rectangle at the pointer.
    const QRect icon = tray.geometry();
    panel.popUp(icon.isValid() && !icon.isEmpty() ? icon : QRect(QCursor::pos(), QSize(1, 1)));
  }

  void refresh() {
    QString tip = "Tolvane Voice — " + plain(app.state()->statusLine());
    // The clean-up notice goes on its own second line, and only while it holds a value.
    if (*app.cleanupNotice) tip += "\n" + plain(**app.cleanupNotice);
    tray.setToolTip(tip);
  }
};

TrayIcon::TrayIcon(AppState& appState, MenuBarShell shell)
    : parts_(std::make_unique<Parts>(appState, std::move(shell))) {}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::openPanel() { parts_->openPanel(); }

MenuBarView& TrayIcon::panel() { return parts_->panel; }

}  // namespace tolvane
