#pragma once
// The preferences' "Trigger" section without its drawing: the hold and
// toggle rows (shortcut, "Change" or the recording texts, hint), the warnings
// for a toggle shortcut that is a modifier on its own and for a shortcut the
// desktop binds itself, and the button that shows the failure notice.
// Shortcut names say which Linux key stands for fn. Main thread only.

#include "app/Windows/ShortcutRecorder.h"

#include <optional>
#include <string>

namespace tolvane {

class AppSettings;
class PreferencesCoordinator;

class TriggerSection {
public:
  static constexpr const char* header = "Trigger";
  static constexpr const char* holdLabel = "Hold to dictate";
  static constexpr const char* holdHint = "Hold it to dictate; release to transcribe and insert.";
  static constexpr const char* toggleLabel = "Toggle";
  static constexpr const char* toggleHint =
      "Press it to start dictating, or to make an in-progress hold hands free. Press it again to stop.";
  static constexpr const char* changeTitle = "Change";
  static constexpr const char* recordingTitle = "Press a key… (click to cancel)";
  static constexpr const char* recordingHint =
      "Press a key combination, or press and release a modifier on its own to use that. Esc keeps the current "
      "binding.";
  static constexpr const char* previewTitle = "Show a failure notice";
  static constexpr const char* previewCaption =
      "Shows the notice a failed dictation puts on screen, with no dictation. If nothing appears here, the notice "
      "is the problem - not your trigger.";

  struct Row {
    std::string label;     // "Hold to dictate:"
    std::string shortcut;  // the binding's name, with the fn key named
    std::string button;
    bool recording = false;
    std::string caption;
    bool operator==(const Row&) const = default;
  };

  // `fnKeyName`: the key that stands for fn here ("Right Ctrl").
  TriggerSection(AppSettings& settings, PreferencesCoordinator& coordinator, platform::MainLoop& loop,
                 std::string fnKeyName);

  Row row(ShortcutRecorder::Target target) const;
  // The button of a row: starts recording, or cancels it on the recording row.
  void press(ShortcutRecorder::Target target);
  ShortcutRecorder& recorder() { return recorder_; }

  std::optional<std::string> bareModifierWarning() const;
  // Names each binding that the common desktops or input methods bind
  // themselves, and what they do with it.
  std::optional<std::string> desktopShortcutWarning() const;

  bool previewEnabled() const;
  void previewFailureNotice();

private:
  AppSettings& settings_;
  PreferencesCoordinator& coordinator_;
  std::string fnKeyName_;
  ShortcutRecorder recorder_;
};

}  // namespace tolvane
