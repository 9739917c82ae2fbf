/*
 * Records in mutedDeviceID_ only a mute this object made, and restore undoes that mute and nothing
 * else.
 */
#include "app/Core/SystemAudioMuter.h"

namespace tolvane {

void SystemAudioMuter::muteForDictation() {
  if (mutedDeviceID_) return;
  const auto device = output_.defaultOutputDevice();
  // A device ID of 0 is treated as no device.
  if (!device || *device == 0) return;
  if (!output_.hasMute(*device)) return;
  const auto muted = output_.isMuted(*device);
  if (!muted || *muted) return;  // unreadable, or muted by the user
  if (output_.setMuted(*device, true)) mutedDeviceID_ = device;
}

void SystemAudioMuter::restore() {
  if (!mutedDeviceID_) return;
  const auto device = *mutedDeviceID_;
  // Cleared before unmuting, so a failed unmute is not tried again.
  mutedDeviceID_.reset();
  if (output_.hasMute(device)) output_.setMuted(device, false);
}

}  // namespace tolvane
