/*
 * Checks that PermissionsManager reads the microphone, accessibility and input-monitoring state
 * from a settable platform object only when refresh is called, and how its request methods choose
 * between prompting and opening a settings pane. Each test sets fields on `system`, calls the
 * manager, then inspects what the object records: prompt and request counters and the list of
 * opened pane addresses. The manager holds the same `system` member, so a change to it is seen by
 * the next refresh or request.
 */
#include "app/Core/PermissionsManager.h"

#include "platform/permissions/SettablePermissions.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using platform::InputMonitoringAccess;
using platform::MicrophoneAuthorization;

// The settings-pane addresses the manager is expected to hand to the platform; each request method
// is checked against exactly one of them.
const std::string kMicrophonePane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";
const std::string kAccessibilityPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
const std::string kInputMonitoringPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";

class PermissionsManagerTest : public testing::Test {
protected:
  platform::SettablePermissions system;
  // Declared after `system` so the member it refers to is constructed first, since members are
  // initialized in declaration order.
  PermissionsManager manager{system};
};

TEST_F(PermissionsManagerTest, StartsWithNothingGrantedAndReadsNothing) {
  system.microphone = MicrophoneAuthorization::authorized;
  system.accessibilityTrusted = true;
  system.inputMonitoring = InputMonitoringAccess::granted;
  // Built after the system already grants everything, so the false flags show that construction
  // reads nothing; only refresh does.
  PermissionsManager fresh(system);
  EXPECT_FALSE(fresh.microphone.get());
  EXPECT_FALSE(fresh.accessibility.get());
  EXPECT_FALSE(fresh.inputMonitoring.get());
  EXPECT_FALSE(fresh.allGranted());
  fresh.refresh();
  EXPECT_TRUE(fresh.allGranted());
}

TEST_F(PermissionsManagerTest, RefreshMapsEveryStatusAndAnnouncesEveryField) {
  struct Case {
    MicrophoneAuthorization microphone;
    bool trusted;
    InputMonitoringAccess input;
    bool allGranted;
    bool canListen;
  };
  // Each row gives platform statuses, then the expected allGranted and canListenForHotkey. The
  // third row shows listening needs accessibility and input monitoring but not the microphone; any
  // microphone status other than authorized reads as false.
  const Case cases[] = {
      {MicrophoneAuthorization::notDetermined, false, InputMonitoringAccess::notAsked, false, false},
      {MicrophoneAuthorization::restricted, true, InputMonitoringAccess::denied, false, false},
      {MicrophoneAuthorization::denied, true, InputMonitoringAccess::granted, false, true},
      {MicrophoneAuthorization::authorized, false, InputMonitoringAccess::granted, false, false},
      {MicrophoneAuthorization::authorized, true, InputMonitoringAccess::notAsked, false, false},
      {MicrophoneAuthorization::authorized, true, InputMonitoringAccess::granted, true, true},
  };
  int recordChanges = 0;
  // The counter is reset before each refresh, and the expectation of three holds even for rows
  // where no flag changes, so one announcement is made per field per refresh.
  auto subscription = manager.objectWillChange.subscribe([&] { ++recordChanges; });
  for (const Case& c : cases) {
    system.microphone = c.microphone;
    system.accessibilityTrusted = c.trusted;
    system.inputMonitoring = c.input;
    recordChanges = 0;
    manager.refresh();
    EXPECT_EQ(manager.microphone.get(), c.microphone == MicrophoneAuthorization::authorized);
    EXPECT_EQ(manager.accessibility.get(), c.trusted);
    EXPECT_EQ(manager.inputMonitoring.get(), c.input == InputMonitoringAccess::granted);
    EXPECT_EQ(manager.allGranted(), c.allGranted);
    EXPECT_EQ(manager.canListenForHotkey(), c.canListen);
    EXPECT_EQ(recordChanges, 3) << "each field is assigned on every refresh";
  }
}

TEST_F(PermissionsManagerTest, FreshInstallPromptsForTheMicrophoneOnlyOnce) {
  manager.refresh();
  EXPECT_FALSE(manager.microphone.get());
  // The answer the next microphone prompt will give; the manager's own flag only picks it up on a
  // later refresh.
  system.microphoneAnswer = MicrophoneAuthorization::authorized;

  manager.requestMicrophoneIfUndetermined();
  EXPECT_EQ(system.microphonePrompts, 1);
  EXPECT_FALSE(manager.microphone.get()) << "the answer shows at the next refresh";
  manager.refresh();
  EXPECT_TRUE(manager.microphone.get());

  // Once the status is decided this call reaches the platform neither as a request nor as a pane,
  // so the request count stays at 1.
  manager.requestMicrophoneIfUndetermined();
  EXPECT_EQ(system.microphoneRequests, 1);
  EXPECT_TRUE(system.openedSettings.empty());
}

// requestMicrophone prompts only while the status is undetermined; for every decided status it
// opens the microphone pane instead. requestMicrophoneIfUndetermined in the same loop adds
// nothing, as the single-entry pane list and the final request count of 1 confirm.
TEST_F(PermissionsManagerTest, MicrophoneRequestPromptsWhenUndecidedElseOpensItsPane) {
  manager.requestMicrophone();
  EXPECT_EQ(system.microphonePrompts, 1);
  EXPECT_TRUE(system.openedSettings.empty());

  for (const auto status : {MicrophoneAuthorization::restricted, MicrophoneAuthorization::denied,
                            MicrophoneAuthorization::authorized}) {
    system.microphone = status;
    system.openedSettings.clear();
    manager.requestMicrophone();
    manager.requestMicrophoneIfUndetermined();
    EXPECT_EQ(system.openedSettings, std::vector<std::string>{kMicrophonePane});
  }
  EXPECT_EQ(system.microphoneRequests, 1);
}

// The platform prompt is called on every request and the pane is opened every time; the prompt is
// counted only while not trusted, so calls reach 2 while prompts stay at 1.
TEST_F(PermissionsManagerTest, AccessibilityRequestPromptsAndAlwaysOpensItsPane) {
  manager.requestAccessibility();
  EXPECT_EQ(system.accessibilityPrompts, 1);
  system.accessibilityTrusted = true;
  manager.requestAccessibility();
  EXPECT_EQ(system.accessibilityPromptCalls, 2);
  EXPECT_EQ(system.accessibilityPrompts, 1) << "no prompt once trusted";
  EXPECT_EQ(system.openedSettings, (std::vector<std::string>{kAccessibilityPane, kAccessibilityPane}));
}

// The choice rests on the status before the request: notAsked gives the prompt only, and the
// recorded answer then makes the status denied, so the second call opens the pane. Once granted, a
// request still reaches the platform but opens no pane.
TEST_F(PermissionsManagerTest, InputMonitoringRequestOpensItsPaneOnlyWhenAlreadyDenied) {
  system.inputMonitoringAnswer = InputMonitoringAccess::denied;
  manager.requestInputMonitoring();  // not asked yet: the prompt, no pane (even though the answer is no)
  EXPECT_EQ(system.inputMonitoringPrompts, 1);
  EXPECT_TRUE(system.openedSettings.empty());

  manager.requestInputMonitoring();  // denied before the request: the pane
  EXPECT_EQ(system.inputMonitoringRequests, 2);
  EXPECT_EQ(system.openedSettings, std::vector<std::string>{kInputMonitoringPane});

  system.inputMonitoring = InputMonitoringAccess::granted;
  manager.requestInputMonitoring();
  EXPECT_EQ(system.inputMonitoringRequests, 3);
  EXPECT_EQ(system.openedSettings.size(), 1u);
}

// A denied microphone blocks allGranted but not hotkey listening, which needs only the other two
// permissions.
TEST_F(PermissionsManagerTest, HotkeyListensWithoutTheMicrophone) {
  system.microphone = MicrophoneAuthorization::denied;
  system.accessibilityTrusted = true;
  system.inputMonitoring = InputMonitoringAccess::granted;
  manager.refresh();
  EXPECT_TRUE(manager.canListenForHotkey());
  EXPECT_FALSE(manager.allGranted());
}

}  // namespace
}  // namespace tolvane
