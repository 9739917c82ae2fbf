/*
 * Reads and writes the engine and microphone settings for the preferences, and each setter saves
 * at once. The device picker is built from devices_, the list read last by refreshDevices, with
 * "System Default" first under the empty tag. The stored device UID is matched against those tags
 * to find the selection.
 */
#include "app/Windows/EngineSection.h"

#include "app/Core/AppSettings.h"
#include "app/Windows/PreferencesCoordinator.h"

namespace tolvane {

EngineSection::EngineSection(AppSettings& settings, PreferencesCoordinator& coordinator)
    : settings_(settings), coordinator_(coordinator) {}

bool EngineSection::useGPU() const { return settings_.useGPU.get(); }

void EngineSection::setUseGPU(bool on) {
  settings_.useGPU = on;
  settings_.save();
}

std::string EngineSection::activeModelName() const { return std::string(settings_.activeModel().displayName()); }

bool EngineSection::cleanupEnabled() const { return settings_.cleanupEnabled.get(); }

void EngineSection::setCleanupEnabled(bool on) {
  settings_.cleanupEnabled = on;
  settings_.save();
  coordinator_.cleanupSettingChanged();
}

bool EngineSection::showsCleanupTargets() const { return cleanupEnabled(); }

std::vector<EngineSection::DeviceEntry> EngineSection::deviceEntries() const {
  // The empty tag stands for no stored device, so "System Default" is always at index 0.
  std::vector<DeviceEntry> entries{{"", systemDefaultTitle}};
  for (const platform::AudioInputDevice& device : devices_) {
    // A device with no name is shown by its UID.
    entries.push_back({device.uid, device.name.empty() ? device.uid : device.name});
  }
  return entries;
}

std::optional<std::size_t> EngineSection::selectedDevice() const {
  // No stored device becomes "", which matches "System Default" at index 0.
  const std::string stored = settings_.inputDeviceUID->value_or("");
  const std::vector<DeviceEntry> entries = deviceEntries();
  for (std::size_t index = 0; index < entries.size(); ++index) {
    // With "usb-mic" stored and the list [System Default, usb-mic], the result is 1; once that
    // device is gone from a refreshed list, it is nothing.
    if (entries[index].tag == stored) return index;
  }
  return std::nullopt;
}

void EngineSection::selectDevice(const std::string& tag) {
  // The empty tag clears the setting instead of storing "" as a device.
  settings_.inputDeviceUID = tag.empty() ? std::nullopt : std::optional<std::string>(tag);
  settings_.save();
}

// devices_ stays empty until the first call, so before it the picker holds only "System Default".
void EngineSection::refreshDevices() { devices_ = settings_.availableInputDevices(); }

bool EngineSection::autoMuteSystemAudio() const { return settings_.autoMuteSystemAudio.get(); }

void EngineSection::setAutoMuteSystemAudio(bool on) {
  settings_.autoMuteSystemAudio = on;
  settings_.save();
}

}  // namespace tolvane
