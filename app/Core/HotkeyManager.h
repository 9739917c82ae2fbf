#pragma once
// The global trigger: watches every key event through a listen-only key tap,
// recognizes the hold and toggle bindings and feeds their edges to a
// TriggerStateMachine, whose begin and end answers call onPress and onRelease.

#include "app/Core/HotkeyBinding.h"
#include "app/Core/TriggerStateMachine.h"
#include "platform/keys/KeyEventTap.h"

#include <functional>
#include <memory>

namespace tolvane {

// Main thread only. Construct, set the callbacks, start; stop before the
// owner builds the next manager (the destructor stops a manager still running).
class HotkeyManager {
public:
  static constexpr const char* tapFailureMessage = "TolvaneVoice: failed to create event tap.";

  // `taps` must outlive the manager.
  HotkeyManager(HotkeyBinding holdBinding, HotkeyBinding toggleBinding, platform::KeyEventTapFactory& taps);
  ~HotkeyManager();
  HotkeyManager(const HotkeyManager&) = delete;
  HotkeyManager& operator=(const HotkeyManager&) = delete;

  // Called when the machine answers begin / end. Absent callbacks are skipped.
  // Called synchronously inside the key event's delivery: keep them short.
  std::function<void()> onPress;
  std::function<void()> onRelease;

  // Creates and enables the tap. When the tap cannot be created, writes
  // tapFailureMessage to the system log and stays inert. A binding that
  // validate() refuses never fires.
  void start();
  // Removes the tap and resets the machine and the held flags; the callbacks
  // stay installed. A stopped manager is not started again.
  void stop();

  const HotkeyBinding& holdBinding() const { return holdBinding_; }
  const HotkeyBinding& toggleBinding() const { return toggleBinding_; }
  bool isListening() const { return tap_ != nullptr; }

private:
  void handle(const platform::KeyEvent& event);
  void handleHold(const platform::KeyEvent& event);
  void handleToggle(const platform::KeyEvent& event);
  void feed(TriggerEvent event);
  void perform(TriggerAction action);

  HotkeyBinding holdBinding_;
  HotkeyBinding toggleBinding_;
  bool holdUsable_;
  bool toggleUsable_;
  platform::KeyEventTapFactory& taps_;
  std::unique_ptr<platform::KeyEventTap> tap_;
  TriggerStateMachine machine_;
  bool holdHeld_ = false;
  bool toggleHeld_ = false;
};

}  // namespace tolvane
