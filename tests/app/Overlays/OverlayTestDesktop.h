#pragma once
// The desktop an overlay controller test runs on: a virtual main loop, fresh
// settings in a private folder, settable screens, windows, permissions and
// appearance, scripted desktop events and the fake font. Every panel the
// services make is recorded in `tracks` (newest last), and the record
// outlives the panel.

#include "app/Core/AppSettings.h"
#include "app/Overlays/OverlayServices.h"
#include "platform/appearance/SettableAppearance.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/desktop/DesktopEvents.h"
#include "platform/permissions/SettablePermissions.h"
#include "platform/screens/SettableDesktopWindows.h"
#include "platform/screens/SettableScreens.h"
#include "platform/text/FakeTextMeasurer.h"
#include "tests/app/Overlays/TrackedOverlayPanel.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {

struct OverlayTestDesktop {
  OverlayServices services() {
    return OverlayServices{loop,
                           [this] {
                             tracks.push_back(std::make_shared<platform::RecordingOverlayPanel>());
                             return std::make_unique<TrackedOverlayPanel>(tracks.back());
                           },
                           screens, windows, permissions, appearance, events, text};
  }
  void advance(double seconds) {
    loop.advance(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
  }

  platform::VirtualMainLoop loop;
  platform::InMemoryUserDefaults defaults;
  TemporaryFolder folder;
  AppSettings settings{AppSettings::Services{defaults, nullptr, [] { return std::vector<std::string>{"en"}; },
                                             folder.path()}};
  platform::SettableScreens screens;
  platform::SettableDesktopWindows windows;
  platform::SettablePermissions permissions;
  platform::SettableAppearance appearance;
  platform::ScriptedDesktopEvents events;
  platform::FakeTextMeasurer text;
  std::vector<std::shared_ptr<platform::RecordingOverlayPanel>> tracks;
};

}  // namespace tolvane::test
