#pragma once
// The preferences' "Engine" and "Microphone Input" sections without their
// drawing: the acceleration and clean-up toggles with the active model's
// name, and the input device picker with its device list (read when the form
// is shown and on "Refresh Devices", never on its own) and the output mute
// toggle. Main thread only.

#include "platform/audio/AudioInput.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings;
class PreferencesCoordinator;

class EngineSection {
public:
  static constexpr const char* engineHeader = "Engine";
  // The processor runs recognition in this build: the switch is shown
  // unavailable with the reason, and its stored value is kept for a build
  // that can use it.
  static constexpr const char* accelerationTitle = "Hardware acceleration (GPU)";
  static constexpr bool accelerationAvailable = false;
  static constexpr const char* accelerationUnavailableCaption =
      "Not available in this build: speech is recognized on the processor.";
  static constexpr const char* activeModelLabel = "Active model";
  static constexpr const char* cleanupTitle = "Cleanup pass (filler removal, punctuation)";
  static constexpr const char* cleanupCaption =
      "Runs a local LLM over each transcript to drop \"um\"s and fix punctuation, adding about a second. Turning "
      "it on downloads the cleanup model once (~1.1 GB).";

  static constexpr const char* microphoneHeader = "Microphone Input";
  static constexpr const char* deviceLabel = "Device";
  static constexpr const char* systemDefaultTitle = "System Default";
  static constexpr const char* refreshTitle = "Refresh Devices";
  static constexpr const char* muteTitle = "Mute system audio while recording";
  static constexpr const char* muteCaption =
      "Silences this computer's output for the duration of each dictation, then restores it. Off by default — "
      "turn this on if music or call audio is bleeding into your mic.";

  // One entry of the device picker; the first is "System Default" with the
  // empty tag.
  struct DeviceEntry {
    std::string tag;
    std::string title;
    bool operator==(const DeviceEntry&) const = default;
  };

  EngineSection(AppSettings& settings, PreferencesCoordinator& coordinator);

  bool useGPU() const;
  void setUseGPU(bool on);
  std::string activeModelName() const;
  bool cleanupEnabled() const;
  // Saves, then asks the coordinator to get the clean-up model ready.
  void setCleanupEnabled(bool on);
  // The clean-up target controls are part of the section only while clean-up is on.
  bool showsCleanupTargets() const;

  std::vector<DeviceEntry> deviceEntries() const;
  // The entry showing the stored device (the empty tag for none), or nothing
  // when the stored device is not in the list read last.
  std::optional<std::size_t> selectedDevice() const;
  // The empty tag stores no device (the system default).
  void selectDevice(const std::string& tag);
  // Reads the device list again.
  void refreshDevices();

  bool autoMuteSystemAudio() const;
  void setAutoMuteSystemAudio(bool on);

private:
  AppSettings& settings_;
  PreferencesCoordinator& coordinator_;
  std::vector<platform::AudioInputDevice> devices_;
};

}  // namespace tolvane
