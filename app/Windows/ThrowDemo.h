#pragma once
// The throw row of the preferences' HUD section, without its drawing: the
// toggle that switches throwing on and off, and the demo button that counts
// 3, 2, 1 on the main loop's clock (one second each, so the user can switch
// to the window they want it thrown into) and then asks the coordinator for
// a throw without any dictation. Only switching throwing off cancels a
// countdown; closing the window does not, so one demo lives as long as the
// coordinator. Main thread only.

#include "app/Core/AppSettings.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Published.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolvane {

class ThrowDemo {
public:
  static constexpr const char* toggleTitle = "Throw the transcript into the app";
  static constexpr const char* toggleCaption =
      "When you let go of the trigger, your indicator winds up and throws your words at the window you're "
      "dictating into. They land as it hits. Turn it off and text is inserted the instant it's ready, exactly as "
      "before.";
  static constexpr const char* buttonCaption =
      "Fires the whole throw with no dictation. Click it, then switch to the app you want it thrown into.";
  static constexpr const char* tryTitle = "Try a throw";
  static constexpr int countdownStart = 3;

  // `tryThrow` is the coordinator's AppState::tryThrow.
  ThrowDemo(AppSettings& settings, platform::MainLoop& loop, std::function<void()> tryThrow);
  ~ThrowDemo();

  // The toggle: sets and saves the setting; switching off cancels a demo.
  bool throwAnimation() const;
  void setThrowAnimation(bool on);

  // The button and its caption show only while throwing is on.
  bool showsButton() const;
  // "Try a throw", or "Throwing in N…" while counting down.
  std::string buttonTitle() const;
  bool buttonEnabled() const;
  std::optional<int> countdown() const;
  // The button's action; ignored while a demo runs.
  void start();

  // Sent after every change of what the row shows.
  platform::ChangeNotifier changed;

private:
  void step();
  void clear();

  AppSettings& settings_;
  platform::MainLoop& loop_;
  std::function<void()> tryThrow_;
  std::optional<int> countdown_;
  std::optional<platform::MainLoop::TimerId> timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolvane
