/*
 * Turns the key events handed in from the window into a hotkey binding for the targeted row.
 * keyDown and flagsChanged gather modifiers in accumulated_. A key stores at once; releasing all
 * modifiers with no key seen schedules a bare-modifier store on the main loop. The store writes to
 * the settings and saves them, and stop always reloads the hotkeys. start and stop send `changed`.
 */
#include "app/Windows/ShortcutRecorder.h"

#include "app/Core/AppSettings.h"
#include "app/Core/HotkeyBinding.h"
#include "app/Windows/PreferencesCoordinator.h"

namespace tolvane {
namespace {

// The modifier bits a shortcut may hold, taken from an event's flags.
std::uint64_t recordable(std::uint64_t flags) { return flags & HotkeyBinding::recordableFlags & 0xFFFF0000u; }

}  // namespace

ShortcutRecorder::ShortcutRecorder(AppSettings& settings, PreferencesCoordinator& coordinator,
                                   platform::MainLoop& loop)
    : settings_(settings), coordinator_(coordinator), loop_(loop) {}

ShortcutRecorder::~ShortcutRecorder() { cancelPendingCommit(); }

void ShortcutRecorder::start(Target target) {
  // Stopping first ends any recording underway and reloads the hotkeys before they are paused
  // again for the new one.
  stop();
  coordinator_.pauseHotkeyForRecording();
  target_ = target;
  accumulated_ = 0;
  keySeen_ = false;
  changed.send();
}

void ShortcutRecorder::stop() {
  cancelPendingCommit();
  const bool wasRecording = target_.has_value();
  target_.reset();
  coordinator_.reloadHotkey();
  if (wasRecording) changed.send();
}

void ShortcutRecorder::keyDown(std::uint16_t keyCode, std::uint64_t flags,
                               std::optional<std::string_view> characters) {
  if (!target_) return;
  // Only a bare Escape cancels; with a recordable modifier held, such as Ctrl+Escape, it is
  // recorded like any other key.
  if (keyCode == escapeKeyCode && recordable(flags) == 0) {
    stop();
    return;
  }
  keySeen_ = true;
  // Modifiers already released still count: press Ctrl, press Shift, release Ctrl, then press K,
  // and the binding holds both Ctrl and Shift.
  const std::uint64_t combined = accumulated_ | recordable(flags);
  cancelPendingCommit();
  store(combined, keyCode, characters);
  stop();
}

void ShortcutRecorder::flagsChanged(std::uint64_t flags) {
  if (!target_) return;
  const std::uint64_t current = recordable(flags);
  if (current != 0) {
    accumulated_ |= current;
    return;
  }
  // All modifiers are up, none went with a key, and some were seen, so the accumulated mask is
  // stored after bareModifierDelay, 250 ms. A key-down before then cancels the timer.
  if (!keySeen_ && accumulated_ != 0) {
    cancelPendingCommit();
    const std::uint64_t mask = accumulated_;
    // The timer holds only a weak reference to alive_, so if it fires after the recorder is gone
    // it returns without touching it.
    std::weak_ptr<bool> alive = alive_;
    pendingCommit_ = loop_.scheduleOnce(bareModifierDelay, [this, alive, mask] {
      if (alive.expired()) return;
      pendingCommit_.reset();
      store(mask, std::nullopt, std::nullopt);
      stop();
    });
    return;
  }
  // All modifiers are up with none accumulated, as when a modifier held since before recording is
  // released, so recording ends with the old shortcut kept.
  stop();
}

void ShortcutRecorder::store(std::uint64_t flags, std::optional<std::uint16_t> keyCode,
                             std::optional<std::string_view> characters) {
  HotkeyBinding binding{flags, keyCode, HotkeyBinding::describe(flags, keyCode, characters)};
  // store runs before stop, while target_ still names the row to write.
  if (target_ == Target::toggle) {
    settings_.toggleHotkey = binding;
  } else {
    settings_.holdHotkey = binding;
  }
  settings_.save();
}

void ShortcutRecorder::cancelPendingCommit() {
  if (pendingCommit_) loop_.cancel(*pendingCommit_);
  pendingCommit_.reset();
}

}  // namespace tolvane
