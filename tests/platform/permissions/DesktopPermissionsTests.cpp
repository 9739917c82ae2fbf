/*
 * Checks DesktopPermissions against scripted audio inputs and a display no X server listens on.
 * ScriptedInputs gives the object a factory whose inputs report whatever devices and start failure
 * the struct holds at that moment. A test can therefore change them between reads and count how
 * many inputs were made and started. Without a display, every X-based answer is denied or false,
 * and opening a settings pane fails and is logged.
 */
#include "platform/permissions/DesktopPermissions.h"

#include "platform/audio/ScriptedAudioInput.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A display no X server listens on.
constexpr const char* kNoDisplay = ":64999";

struct ScriptedInputs {
  std::vector<AudioInputDevice> devices;
  std::optional<std::string> startFailure;
  int made = 0;
  int starts = 0;

  DesktopPermissions::InputFactory factory() {
    // The lambda captures this, so each call reads devices and startFailure as they are then and
    // counts into this struct, which must outlive the factory.
    return [this] {
      ++made;
      auto input = std::make_unique<ScriptedAudioInput>();
      input->deviceList = devices;
      input->startFailure = startFailure;
      input->format = {48000, 1};
      // Count starts across the short-lived inputs.
      struct Counting : AudioInput {
        std::unique_ptr<ScriptedAudioInput> inner;
        int* starts;
        std::vector<AudioInputDevice> devices() override { return inner->devices(); }
        bool selectDevice(const std::optional<std::string>& uid) override { return inner->selectDevice(uid); }
        AudioInputFormat inputFormat() override { return inner->inputFormat(); }
        void start(std::size_t frames, FrameCallback onFrames, FailureCallback onFailure) override {
          ++*starts;
          inner->start(frames, std::move(onFrames), std::move(onFailure));
        }
        void stop() override { inner->stop(); }
      };
      // Counting exists only to bump the shared starts counter before start is forwarded; every
      // other call passes straight through to the scripted input.
      auto counting = std::make_unique<Counting>();
      counting->inner = std::move(input);
      counting->starts = &starts;
      return std::unique_ptr<AudioInput>(std::move(counting));
    };
  }
};

TEST(DesktopPermissionsTest, MicrophoneIsAuthorizedOnlyWhenASourceOpens) {
  ScriptedInputs inputs;
  DesktopPermissions none(kNoDisplay, inputs.factory());
  // With an empty device list the answer is denied without any input being started.
  EXPECT_EQ(none.microphoneAuthorization(), MicrophoneAuthorization::denied);  // no source at all
  EXPECT_EQ(inputs.starts, 0);

  inputs.devices = {{"usb-mic", "Desk Mic"}};
  inputs.startFailure = "The microphone could not be started: access denied";
  EXPECT_EQ(none.microphoneAuthorization(), MicrophoneAuthorization::denied);
  EXPECT_EQ(inputs.starts, 1);

  inputs.startFailure.reset();
  EXPECT_EQ(none.microphoneAuthorization(), MicrophoneAuthorization::authorized);
  EXPECT_EQ(inputs.starts, 2);
  // Once opened, later reads do not open the microphone again.
  EXPECT_EQ(none.microphoneAuthorization(), MicrophoneAuthorization::authorized);
  EXPECT_EQ(inputs.starts, 2);
  // Three inputs were made but only two started: the first read found no device and started none,
  // and the fourth read kept the earlier answer without making an input.
  EXPECT_EQ(inputs.made, 3);
}

TEST(DesktopPermissionsTest, WithoutADisplayNothingIsGrantedAndNothingAsks) {
  ScriptedInputs inputs;
  DesktopPermissions permissions(kNoDisplay, inputs.factory());
  EXPECT_FALSE(permissions.isAccessibilityTrusted());
  EXPECT_FALSE(permissions.promptForAccessibilityTrust());
  EXPECT_EQ(permissions.inputMonitoringAccess(), InputMonitoringAccess::denied);
  EXPECT_FALSE(permissions.requestInputMonitoringAccess());
}

TEST(DesktopPermissionsTest, NoSettingsPaneOpensAndThatIsLogged) {
  auto log = std::make_shared<CapturingLogSink>();
  setSystemLog(log);
  DesktopPermissions permissions(kNoDisplay, ScriptedInputs{}.factory());
  EXPECT_FALSE(permissions.openSettings("x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"));
  EXPECT_TRUE(log->contains("Privacy_Microphone"));
  setSystemLog(nullptr);
}

}  // namespace
}  // namespace platform
