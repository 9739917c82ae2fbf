#pragma once
// Records a new hold or toggle shortcut, key by key, on the main loop's
// clock. While it records, the global hotkey listener is paused and the
// window hands it every key event (in the system's key codes and flag bits);
// it consumes them all. A key-down stores the key with the modifiers seen
// with it; pressing and releasing modifiers alone stores them as a bare
// shortcut 0.25 s after the last release, unless a key or another modifier
// follows first; Escape without modifiers, or a flag change with no
// modifier seen, ends recording and keeps the old shortcut. Every end of
// recording reloads the global hotkeys. Main thread only.

#include "platform/core/MainLoop.h"
#include "platform/core/Published.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

class AppSettings;
class PreferencesCoordinator;

class ShortcutRecorder {
public:
  enum class Target { hold, toggle };
  static constexpr platform::Duration bareModifierDelay = std::chrono::milliseconds(250);
  static constexpr std::uint16_t escapeKeyCode = 53;

  ShortcutRecorder(AppSettings& settings, PreferencesCoordinator& coordinator, platform::MainLoop& loop);
  ~ShortcutRecorder();
  ShortcutRecorder(const ShortcutRecorder&) = delete;
  ShortcutRecorder& operator=(const ShortcutRecorder&) = delete;

  // The row that records, if any.
  std::optional<Target> recordingTarget() const { return target_; }
  bool isRecording() const { return target_.has_value(); }
  bool commitPending() const { return pendingCommit_.has_value(); }

  // "Change": stops any recording (reloading the hotkeys), pauses them and records for `target`.
  void start(Target target);
  // Ends recording without storing; reloads the global hotkeys. Also when
  // nothing records (the section went away).
  void stop();

  // A key went down; `characters` is what it types without modifiers.
  void keyDown(std::uint16_t keyCode, std::uint64_t flags, std::optional<std::string_view> characters);
  // A modifier went down or up; `flags` is the state after it.
  void flagsChanged(std::uint64_t flags);

  // Sent after recording starts or ends.
  platform::ChangeNotifier changed;

private:
  void store(std::uint64_t flags, std::optional<std::uint16_t> keyCode, std::optional<std::string_view> characters);
  void cancelPendingCommit();

  AppSettings& settings_;
  PreferencesCoordinator& coordinator_;
  platform::MainLoop& loop_;
  std::optional<Target> target_;
  std::uint64_t accumulated_ = 0;
  bool keySeen_ = false;
  std::optional<platform::MainLoop::TimerId> pendingCommit_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolvane
