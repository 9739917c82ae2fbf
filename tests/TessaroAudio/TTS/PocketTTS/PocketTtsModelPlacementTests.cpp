/*
 * Checks that each model placement's raw name parses back to it and that near spellings do not.
 */
#include "TessaroAudio/TTS/PocketTTS/PocketTtsModelPlacement.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(PocketTtsModelPlacementTest, RawValuesRoundTripAndTheStatefulCaseNameIsNotOne) {
  EXPECT_EQ(rawValue(PocketTtsModelPlacement::gpu), "gpu");
  EXPECT_EQ(rawValue(PocketTtsModelPlacement::ane), "ane");
  EXPECT_EQ(rawValue(PocketTtsModelPlacement::aneState), "ane-state");
  for (auto placement : {PocketTtsModelPlacement::gpu, PocketTtsModelPlacement::ane, PocketTtsModelPlacement::aneState}) {
    EXPECT_EQ(pocketTtsModelPlacementFromRaw(rawValue(placement)), placement);
  }
  // The stateful case is spelled ane-state; its enum spelling, the underscore form, upper case and
  // empty text all fail.
  for (const char* raw : {"aneState", "GPU", "ane_state", ""}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(pocketTtsModelPlacementFromRaw(raw), std::nullopt);
  }
}

}  // namespace
}  // namespace tessaro
