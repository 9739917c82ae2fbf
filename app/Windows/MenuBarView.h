#pragma once
// The menu-bar panel: a frameless popup, 300 points wide, that drops from the
// tray icon (else from the pointer) and shows the blocks of MenuBarContent
// over the glass of MenuBarGlass. Every change of the coordinator, its
// permissions or the settings lays the panel out again from a fresh
// MenuBarContent; the panel holds no state of its own. Its commands go to
// the coordinator, the kit's updater and the shell; every command but the
// update check and Quit closes the panel first, through the panel's own
// handle. Every outside string (a transcript, an error) is shown as plain
// text. Main thread only; the coordinator outlives the panel.

#include "app/Windows/MenuBarViewModel.h"
#include "platform/core/Published.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace platform {
class Appearance;
}

namespace tolvane {

class AppState;

// What the panel needs beyond the coordinator.
struct MenuBarShell {
  std::function<void()> showTolvaneLine;
  std::function<void()> quit;
  platform::Appearance& appearance;
  std::string fnKeyName;  // the key that stands for fn here ("Right Ctrl")
};

class MenuBarView final : public QWidget {
public:
  static constexpr int panelWidth = 300;

  MenuBarView(AppState& app, MenuBarShell shell);
  ~MenuBarView() override;

  // Shows the panel beside `anchor` (global coordinates: the tray icon, or
  // a point's square at the pointer), inside that screen's free area.
  void popUp(const QRect& anchor);
  // Closes the panel; used by every command that opens something else.
  void dismissMenuPanel();

  const MenuBarContent& content() const { return content_; }
  void perform(MenuBarCommand command);
  // Lays the panel out from the coordinator's current values at once.
  void relayout();

protected:
  void hideEvent(QHideEvent* event) override;

private:
  void updateAnimation();
  void addBlock(MenuBarBlock block);
  QWidget* header();
  QWidget* divider();
  QWidget* permissionsBanner();
  QWidget* warmingBanner();
  QWidget* statusBlock();
  QWidget* lastTranscriptBlock();
  QWidget* recordingSafetyRow();
  QWidget* footer();
  double pulseOpacity() const;

  AppState& app_;
  MenuBarShell shell_;
  MenuBarCommands commands_;
  MenuBarContent content_;
  QWidget* body_ = nullptr;
  QVBoxLayout* blocks_ = nullptr;
  std::vector<QWidget*> animated_;
  QTimer relayoutSoon_;
  QTimer animation_;
  QElapsedTimer clock_;
  std::vector<platform::Subscription> subscriptions_;
};

}  // namespace tolvane
