#pragma once
// Moments after which an overlay re-states its glass: the user switched to
// another desktop, the computer woke from sleep, or the screens changed
// (added, removed, moved, resized, or their free area changed). Handlers run
// on the main thread; a subscription ends when it is destroyed.

#include "platform/core/Published.h"

#include <functional>

namespace platform {

class DesktopEvents {
public:
  virtual ~DesktopEvents() = default;

  [[nodiscard]] virtual Subscription onDesktopSwitch(std::function<void()> handler) = 0;
  [[nodiscard]] virtual Subscription onWake(std::function<void()> handler) = 0;
  [[nodiscard]] virtual Subscription onScreensChange(std::function<void()> handler) = 0;
};

// The handler lists both back ends share.
class DesktopEventHandlers : public DesktopEvents {
public:
  Subscription onDesktopSwitch(std::function<void()> handler) override { return desktopSwitch_.subscribe(std::move(handler)); }
  Subscription onWake(std::function<void()> handler) override { return wake_.subscribe(std::move(handler)); }
  Subscription onScreensChange(std::function<void()> handler) override { return screens_.subscribe(std::move(handler)); }

protected:
  void sendDesktopSwitch() { desktopSwitch_.send(); }
  void sendWake() { wake_.send(); }
  void sendScreensChange() { screens_.send(); }

private:
  ChangeNotifier desktopSwitch_;
  ChangeNotifier wake_;
  ChangeNotifier screens_;
};

// Events a test sends by hand.
class ScriptedDesktopEvents final : public DesktopEventHandlers {
public:
  void switchDesktop() { sendDesktopSwitch(); }
  void wake() { sendWake(); }
  void changeScreens() { sendScreensChange(); }
};

}  // namespace platform
