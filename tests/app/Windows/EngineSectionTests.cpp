/*
 * Tests EngineSection over a scripted coordinator that owns a ScriptedAudioInput. The toggles
 * write to the coordinator's settings record, checked after reloaded(), and the clean-up toggle
 * also reports to the coordinator's log. The device picker lists System Default followed by the
 * input's devices, and it reads them only when refreshed.
 */
#include "app/Windows/EngineSection.h"

#include "platform/audio/ScriptedAudioInput.h"
#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

class EngineSectionTest : public testing::Test {
protected:
  // input comes first because the coordinator is built with its address; section comes last, after
  // the settings it writes.
  platform::ScriptedAudioInput input;
  ScriptedPreferencesCoordinator app{&input};
  AppSettings& settings = app.record;
  EngineSection section{settings, app};
};

TEST_F(EngineSectionTest, TogglesSaveAndTheCleanupToggleAsksForItsModel) {
  section.setUseGPU(false);
  section.setAutoMuteSystemAudio(true);
  EXPECT_FALSE(section.showsCleanupTargets());
  section.setCleanupEnabled(true);
  EXPECT_TRUE(section.showsCleanupTargets());
  section.setCleanupEnabled(false);
  // Each log entry follows the save of the same change.
  EXPECT_EQ(app.log, (std::vector<std::string>{"cleanupSettingChanged on", "cleanupSettingChanged off"}))
      << "the coordinator hears each change after it was saved";
  const auto stored = app.reloaded();
  EXPECT_FALSE(stored->useGPU.get());
  EXPECT_TRUE(stored->autoMuteSystemAudio.get());
  EXPECT_FALSE(stored->cleanupEnabled.get());
}

TEST_F(EngineSectionTest, ActiveModelFollowsTheModelSetting) {
  EXPECT_EQ(section.activeModelName(), "Parakeet — fastest, most accurate (recommended)");
  settings.model = TranscriptionModel::smallEN;
  EXPECT_EQ(section.activeModelName(), "Whisper Small — balanced");
}

TEST_F(EngineSectionTest, DevicePickerStoresAbsentForSystemDefaultAndShowsNoEntryForAnUnlistedDevice) {
  // The empty identifier stands for System Default, at index 0.
  EXPECT_EQ(section.deviceEntries(), (std::vector<EngineSection::DeviceEntry>{{"", "System Default"}}));
  EXPECT_EQ(section.selectedDevice(), 0u);

  input.deviceList = {{"alsa_input.usb", "USB Mic"}, {"alsa_input.pci", "Built-in Audio"}};
  // Changing the input's device list changes nothing until refreshDevices runs.
  EXPECT_EQ(section.deviceEntries().size(), 1u) << "read only when the form shows or on Refresh Devices";
  section.refreshDevices();
  EXPECT_EQ(section.deviceEntries(),
            (std::vector<EngineSection::DeviceEntry>{
                {"", "System Default"}, {"alsa_input.usb", "USB Mic"}, {"alsa_input.pci", "Built-in Audio"}}));

  section.selectDevice("alsa_input.pci");
  EXPECT_EQ(app.reloaded()->inputDeviceUID.get(), "alsa_input.pci");
  // "alsa_input.pci" is third in the list, so its index is 2.
  EXPECT_EQ(section.selectedDevice(), 2u);
  section.selectDevice("");
  // Choosing System Default stores no device at all.
  EXPECT_EQ(app.reloaded()->inputDeviceUID.get(), std::nullopt);
  EXPECT_EQ(section.selectedDevice(), 0u);

  section.selectDevice("alsa_input.usb");
  input.deviceList = {{"alsa_input.pci", "Built-in Audio"}};
  section.refreshDevices();
  // Once the USB device leaves the list, no entry is selected, though its identifier stays stored.
  EXPECT_EQ(section.selectedDevice(), std::nullopt) << "an unplugged device matches no entry";
  EXPECT_EQ(settings.inputDeviceUID.get(), "alsa_input.usb") << "and stays stored";
}

}  // namespace
}  // namespace tolvane::test
