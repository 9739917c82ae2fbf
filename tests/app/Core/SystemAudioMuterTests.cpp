/*
 * Checks that SystemAudioMuter mutes the default output of an in-memory mute only when it can and
 * the output is not already muted, records the device it muted, and on restore or destruction
 * undoes only its own mute.
 */
#include "app/Core/SystemAudioMuter.h"

#include <gtest/gtest.h>

namespace {

using platform::InMemoryOutputMute;
using tolvane::SystemAudioMuter;

// A second mute and a second restore leave the state unchanged: muted after the first mute,
// unmuted after each restore.
TEST(SystemAudioMuter, MutesAndRestoresOnlyItsOwnMute) {
  InMemoryOutputMute output;
  SystemAudioMuter muter(output);
  muter.muteForDictation();
  EXPECT_TRUE(output.muted);
  muter.muteForDictation();  // repeated calls are harmless
  muter.restore();
  EXPECT_FALSE(output.muted);
  muter.restore();
  EXPECT_FALSE(output.muted);
}

// The user had already muted the output, so the muter records no device and restore leaves the
// output muted.
TEST(SystemAudioMuter, NeverTakesOverAMuteTheUserSet) {
  InMemoryOutputMute output;
  output.muted = true;
  SystemAudioMuter muter(output);
  muter.muteForDictation();
  EXPECT_FALSE(muter.mutedDeviceID().has_value());
  muter.restore();
  EXPECT_TRUE(output.muted);
}

// No default device, device ID 0, no mute switch and failing writes each leave mutedDeviceID empty
// and the output unmuted.
TEST(SystemAudioMuter, IgnoresOutputsItCannotMute) {
  InMemoryOutputMute noDevice;
  noDevice.defaultDevice.reset();
  InMemoryOutputMute deviceZero;
  deviceZero.defaultDevice = 0;
  InMemoryOutputMute noSwitch;
  noSwitch.hasMuteSwitch = false;
  InMemoryOutputMute failing;
  failing.failWrites = true;
  for (InMemoryOutputMute* output : {&noDevice, &deviceZero, &noSwitch, &failing}) {
    SystemAudioMuter muter(*output);
    muter.muteForDictation();
    EXPECT_FALSE(muter.mutedDeviceID().has_value());
    EXPECT_FALSE(output->muted);
  }
}

// Leaving the scope runs the destructor, which restores the mute it set.
TEST(SystemAudioMuter, DestroyingTheMuterRestoresTheOutput) {
  InMemoryOutputMute output;
  {
    SystemAudioMuter muter(output);
    muter.muteForDictation();
    EXPECT_TRUE(output.muted);
  }
  EXPECT_FALSE(output.muted);
}

}  // namespace
