/*
 * Turns the hold and toggle bindings from the settings, together with the shortcut recorder's
 * state, into the Trigger section's texts. It also forwards the section's buttons: press() starts
 * or stops the recorder, and previewFailureNotice() goes to the coordinator. Each text is rebuilt
 * from the current settings on every call, so a binding just recorded shows on the next read.
 */
#include "app/Windows/TriggerSection.h"

#include "app/Core/AppSettings.h"
#include "app/Core/DesktopShortcuts.h"
#include "app/Windows/FnKeyName.h"
#include "app/Windows/PreferencesCoordinator.h"

namespace tolvane {

TriggerSection::TriggerSection(AppSettings& settings, PreferencesCoordinator& coordinator, platform::MainLoop& loop,
                               std::string fnKeyName)
    : settings_(settings),
      coordinator_(coordinator),
      fnKeyName_(std::move(fnKeyName)),
      recorder_(settings, coordinator, loop) {}

TriggerSection::Row TriggerSection::row(ShortcutRecorder::Target target) const {
  const bool hold = target == ShortcutRecorder::Target::hold;
  const HotkeyBinding& binding = hold ? settings_.holdHotkey.get() : settings_.toggleHotkey.get();
  Row row;
  row.label = std::string(hold ? holdLabel : toggleLabel) + ":";
  row.shortcut = desktopBindingName(binding, fnKeyName_);
  // Only the row whose target is being recorded shows the recording title and hint; the other row
  // keeps "Change" and its own hint.
  row.recording = recorder_.recordingTarget() == target;
  row.button = row.recording ? recordingTitle : changeTitle;
  row.caption = row.recording ? recordingHint : (hold ? holdHint : toggleHint);
  return row;
}

void TriggerSection::press(ShortcutRecorder::Target target) {
  // Pressing the recording row's button again stops recording. Pressing the other row's button
  // starts recording with that row's target.
  if (recorder_.recordingTarget() == target) {
    recorder_.stop();
  } else {
    recorder_.start(target);
  }
}

std::optional<std::string> TriggerSection::bareModifierWarning() const {
  const HotkeyBinding& toggle = settings_.toggleHotkey.get();
  if (!toggle.conflictsWithToggleMode()) return std::nullopt;
  // The key tap listens without taking keys, so the key also reaches the
  // desktop and the focused application.
  return desktopBindingName(toggle, fnKeyName_) +
         " on its own is a system gesture, so pressing it also does what your desktop does with it — tapping "
         "Super opens the activities overview on many desktops. Tolvane Voice can see that press but cannot take "
         "it. Use a combination such as " +
         desktopBindingName(HotkeyBinding::defaultToggle(), fnKeyName_) + " for the toggle key instead.";
}

std::optional<std::string> TriggerSection::desktopShortcutWarning() const {
  std::string warning;
  // Appends one sentence pair for each binding that desktopShortcutUse recognises, separated by a
  // space. If the desktop binds both the hold and the toggle shortcut, one warning names both,
  // hold first.
  const auto add = [&](const HotkeyBinding& binding, const HotkeyBinding& suggestion) {
    const std::optional<std::string> use = desktopShortcutUse(binding);
    if (!use) return;
    if (!warning.empty()) warning += " ";
    warning += desktopBindingName(binding, fnKeyName_) + " is a shortcut of the desktop itself: " + *use +
               ". Tolvane Voice sees the press but cannot take it, so the desktop acts on it as well. Choose "
               "another, such as " +
               desktopBindingName(suggestion, fnKeyName_) + ".";
  };
  add(settings_.holdHotkey.get(), HotkeyBinding::defaultBinding());
  add(settings_.toggleHotkey.get(), HotkeyBinding::defaultToggle());
  // If the desktop uses neither binding the result is nullopt, and the view hides this warning.
  if (warning.empty()) return std::nullopt;
  return warning;
}

// Disabled while the coordinator's state reports busy.
bool TriggerSection::previewEnabled() const { return !coordinator_.state().isBusy(); }

void TriggerSection::previewFailureNotice() { coordinator_.previewFailureNotice(); }

}  // namespace tolvane
