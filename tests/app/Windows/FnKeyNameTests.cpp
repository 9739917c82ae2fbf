// Texts name the key that stands for fn on this desktop.

#include "app/Windows/FnKeyName.h"

#include "platform/core/Environment.h"
#include "platform/keys/VirtualKeyCodes.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Each case gives a binding, the desktop's name for the fn key and the expected text.
TEST(FnKeyNameTest, BindingsAreNamedAsPcKeyboardsLabelTheKeys) {
  namespace flags = platform::keyflags;
  namespace vk = platform::virtualkey;
  // fn is named by the desktop key and comes first, then Ctrl, Alt, Shift and Super, joined by
  // "+". The two cases with key code 2 show that the key part also follows the display name: "⌘D"
  // gives D, while a bare "⌃" gives "Key 2".
  const std::tuple<HotkeyBinding, std::string, std::string> cases[] = {
      {HotkeyBinding::defaultBinding(), "Right Ctrl", "Right Ctrl"},
      {HotkeyBinding::defaultToggle(), "Right Ctrl", "Ctrl+Alt+Space"},
      {{flags::fn | flags::control, std::nullopt, "fn⌃"}, "Right Ctrl", "Right Ctrl+Ctrl"},
      {{flags::fn, vk::space, "fnSpace"}, "Menu", "Menu+Space"},
      {{flags::control | flags::option, std::nullopt, "⌃⌥"}, "Right Ctrl", "Ctrl+Alt"},
      {{flags::option | flags::shift, vk::f2, "⌥⇧F2"}, "Right Ctrl", "Alt+Shift+F2"},
      {{flags::command, 2, "⌘D"}, "Right Ctrl", "Super+D"},
      {{flags::control | flags::shift, 33, "⌃⇧Ü"}, "Right Ctrl", "Ctrl+Shift+Ü"},
      {{flags::command | flags::option, vk::space, "⌥⌘Space"}, "Right Ctrl", "Alt+Super+Space"},
      {{flags::control, 36, "⌃Return"}, "Right Ctrl", "Ctrl+Enter"},
      {{flags::control, 51, "⌃Delete"}, "Right Ctrl", "Ctrl+Backspace"},
      {{flags::option, 123, "⌥←"}, "Right Ctrl", "Alt+Left"},
      {{flags::control, 2, "⌃"}, "Right Ctrl", "Ctrl+Key 2"},
  };
  for (const auto& [binding, key, expected] : cases) {
    // The display name is printed with any failure so the failing case can be found.
    EXPECT_EQ(desktopBindingName(binding, key), expected) << binding.displayName;
  }
}

TEST(FnKeyNameTest, TheKeyComesFromTheEnvironmentWithAReadableName) {
  platform::MapEnvironment environment;
  // With TOLVANE_FN_KEY unset the name is "Right Ctrl"; "Super_R" reads as "Right Super", and
  // "Menu" is kept as it is.
  EXPECT_EQ(desktopFnKeyName(environment), "Right Ctrl");
  environment.set("TOLVANE_FN_KEY", "Super_R");
  EXPECT_EQ(desktopFnKeyName(environment), "Right Super");
  environment.set("TOLVANE_FN_KEY", "Menu");
  EXPECT_EQ(desktopFnKeyName(environment), "Menu");
}

}  // namespace
}  // namespace tolvane
