// The real answers against a private X server and a private sound server.

#include "platform/permissions/DesktopPermissions.h"

#include "tests/support/PrivatePulseServer.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// On a private X display, accessibility trust and input monitoring both come back granted, and
// asking for input monitoring succeeds at once; the test skips when no X server could be started.
TEST(DesktopPermissionsDesktopTest, DisplayWithXTestAndRecordGrantsBoth) {
  tolvane::test::XvfbServer server;
  if (!server.running()) GTEST_SKIP() << server.problem();
  DesktopPermissions permissions(server.display());
  EXPECT_TRUE(permissions.isAccessibilityTrusted());
  EXPECT_EQ(permissions.inputMonitoringAccess(), InputMonitoringAccess::granted);
  EXPECT_TRUE(permissions.requestInputMonitoringAccess());
}

TEST(DesktopPermissionsDesktopTest, SoundServerWithAMicrophoneAuthorizesIt) {
  tolvane::test::PrivatePulseServer pulse;
  if (!pulse.available()) GTEST_SKIP() << pulse.why();
  // No X server listens on ":64999", so only the private sound server can make the microphone
  // authorized here.
  DesktopPermissions permissions(":64999");
  EXPECT_EQ(permissions.microphoneAuthorization(), MicrophoneAuthorization::authorized);
}

}  // namespace
}  // namespace platform
