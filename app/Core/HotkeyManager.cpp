/*
 * Turns raw key events into trigger edges. The tap calls handle for each event. handle re-enables
 * a tap the system switched off, then runs the hold logic and after it the toggle logic. Each
 * keeps a held flag so it reports one edge per press. Hold edges become holdDown/holdUp and a
 * toggle press becomes toggleFire, all fed to the one TriggerStateMachine, whose answer selects
 * onPress or onRelease. Whether each binding is used is decided once, at construction.
 */
#include "app/Core/HotkeyManager.h"

#include "platform/log/SystemLog.h"

namespace tolvane {

namespace {

using platform::KeyEventType;

void logHotkey(platform::LogLevel level, const std::string& message) {
  platform::systemLog()->write(level, "TolvaneVoice", "hotkey", message);
}

// A refused binding is logged once here and then ignored for the manager's whole life.
bool usable(const HotkeyBinding& binding, const char* role) {
  if (auto problem = binding.validate()) {
    logHotkey(platform::LogLevel::warning, std::string("ignoring the ") + role + " binding: " + *problem);
    return false;
  }
  return true;
}

}  // namespace

// The usable flags read the moved-in members, which works because those members are declared, and
// so initialised, before the flags.
HotkeyManager::HotkeyManager(HotkeyBinding holdBinding, HotkeyBinding toggleBinding,
                             platform::KeyEventTapFactory& taps)
    : holdBinding_(std::move(holdBinding)),
      toggleBinding_(std::move(toggleBinding)),
      holdUsable_(usable(holdBinding_, "hold")),
      toggleUsable_(usable(toggleBinding_, "toggle")),
      taps_(taps) {}

HotkeyManager::~HotkeyManager() { stop(); }

void HotkeyManager::start() {
  // A second start while a tap exists does nothing.
  if (tap_) return;
  // The tap dies with the manager, so the handler never outlives `this`.
  tap_ = taps_.createTap([this](const platform::KeyEvent& event) { handle(event); });
  // With no tap, isListening stays false and no event ever arrives.
  if (!tap_) {
    logHotkey(platform::LogLevel::error, tapFailureMessage);
    return;
  }
  tap_->setEnabled(true);
}

void HotkeyManager::stop() {
  // stop can run twice (explicitly, then from the destructor); the second call only resets state
  // that is already reset.
  if (tap_) {
    tap_->setEnabled(false);
    tap_.reset();
  }
  // No holdUp is fed for a hold in progress, so stop never calls onRelease.
  machine_.reset();
  holdHeld_ = false;
  toggleHeld_ = false;
}

void HotkeyManager::handle(const platform::KeyEvent& event) {
  // These are notices that the system switched the tap off, not key events. Re-enabling keeps the
  // trigger alive.
  if (event.type == KeyEventType::tapDisabledByTimeout || event.type == KeyEventType::tapDisabledByUserInput) {
    if (tap_) tap_->setEnabled(true);
    return;
  }
  // Hold first, then toggle, on the same event whatever the hold did.
  if (holdUsable_) handleHold(event);
  // onPress from the hold step may call stop, which clears tap_; the toggle step is then skipped.
  if (toggleUsable_ && tap_) handleToggle(event);  // a callback may have stopped us
}

void HotkeyManager::handleHold(const platform::KeyEvent& event) {
  const bool ok = holdBinding_.matches(event.flags);
  // For a bare-modifier hold, only flagsChanged counts. With fn: pressing fn gives holdDown;
  // adding Shift keeps it held; letting go of fn gives holdUp.
  if (holdBinding_.isBareModifier()) {
    if (event.type != KeyEventType::flagsChanged) return;
    if (ok && !holdHeld_) {
      holdHeld_ = true;
      feed(TriggerEvent::holdDown);
    } else if (!ok && holdHeld_) {
      holdHeld_ = false;
      feed(TriggerEvent::holdUp);
    }
    return;
  }
  // For a keyed hold such as ⌃⌥Space: Space down with ⌃⌥ gives holdDown. Releasing ⌥ gives holdUp
  // at once, and the later Space up finds nothing held. Space down without the modifiers does
  // nothing.
  const bool sameKey = event.keyCode == *holdBinding_.keyCode;
  if (event.type == KeyEventType::keyDown && sameKey && ok) {
    if (holdHeld_) return;  // key repeat
    holdHeld_ = true;
    feed(TriggerEvent::holdDown);
  } else if (event.type == KeyEventType::keyUp && sameKey && holdHeld_) {
    // The modifiers are not looked at on release.
    holdHeld_ = false;
    feed(TriggerEvent::holdUp);
  } else if (event.type == KeyEventType::flagsChanged && holdHeld_ && !ok) {
    // Letting go of a required modifier ends the hold while the key stays down.
    holdHeld_ = false;
    feed(TriggerEvent::holdUp);
  }
}

void HotkeyManager::handleToggle(const platform::KeyEvent& event) {
  const bool ok = toggleBinding_.matches(event.flags);
  // A bare-modifier toggle fires on press only. The release just re-arms it.
  if (toggleBinding_.isBareModifier()) {
    if (event.type != KeyEventType::flagsChanged) return;
    if (ok && !toggleHeld_) {
      toggleHeld_ = true;
      feed(TriggerEvent::toggleFire);
    } else if (!ok && toggleHeld_) {
      toggleHeld_ = false;  // re-armed; the release fires nothing
    }
    return;
  }
  const bool sameKey = event.keyCode == *toggleBinding_.keyCode;
  // The held flag stops key repeat from firing again. It is cleared by the key's release or by
  // dropping a required modifier, which re-arms the toggle.
  if (event.type == KeyEventType::keyDown && sameKey && ok && !toggleHeld_) {
    toggleHeld_ = true;
    feed(TriggerEvent::toggleFire);
  } else if (event.type == KeyEventType::keyUp && sameKey && toggleHeld_) {
    toggleHeld_ = false;
  } else if (event.type == KeyEventType::flagsChanged && toggleHeld_ && !ok) {
    toggleHeld_ = false;
  }
}

// The machine decides from its own state whether this edge begins, ends or does nothing. The
// callback then runs synchronously.
void HotkeyManager::feed(TriggerEvent event) { perform(machine_.handle(event)); }

void HotkeyManager::perform(TriggerAction action) {
  switch (action) {
    case TriggerAction::begin:
      if (onPress) onPress();
      break;
    case TriggerAction::end:
      if (onRelease) onRelease();
      break;
    case TriggerAction::nothing: break;
  }
}

}  // namespace tolvane
