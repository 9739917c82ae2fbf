/*
 * Checks the lookup that says whether a hotkey collides with a shortcut desktops or input methods
 * take by default. The Taken table is shared by all three tests: the defaults must miss every row,
 * each row must be found with a description naming its use, and near-misses with other modifiers
 * must not be found.
 */
#include "app/Core/DesktopShortcuts.h"

#include "platform/keys/VirtualKeyCodes.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace flags = platform::keyflags;
namespace vk = platform::virtualkey;

// Bindings the desktops and input methods take out of the box, each with a
// word of what they do with it.
struct Taken {
  const char* keys;
  std::uint64_t modifiers;
  std::uint16_t keyCode;
  const char* what;
};
// Each row pairs exact modifier flags and a key code; the key text and the description are only
// used in failure messages and in the lookup test.
const Taken taken[] = {
    {"Alt+Space", flags::option, vk::space, "window menu"},
    {"Super+Space", flags::command, vk::space, "input source"},
    {"Shift+Super+Space", flags::command | flags::shift, vk::space, "input source"},
    {"Ctrl+Space", flags::control, vk::space, "input method"},
    {"Ctrl+Shift+U", flags::control | flags::shift, vk::u, "Unicode"},
    {"Ctrl+.", flags::control, vk::period, "emoji"},
    {"Alt+Tab", flags::option, vk::tab, "switches windows"},
    {"Alt+F1", flags::option, vk::f1, "applications menu"},
    {"Alt+F2", flags::option, vk::f2, "run dialog"},
    {"Alt+F4", flags::option, vk::f4, "closes the window"},
    {"Ctrl+Alt+T", flags::control | flags::option, vk::t, "terminal"},
    {"Ctrl+Alt+L", flags::control | flags::option, vk::l, "locks the screen"},
    {"Ctrl+Alt+Delete", flags::control | flags::option, vk::forwardDelete, "logs out"},
    {"Ctrl+Alt+Left", flags::control | flags::option, vk::leftArrow, "workspaces"},
    {"Ctrl+F1", flags::control, vk::f1, "workspaces"},
};

TEST(DesktopShortcuts, TheDefaultBindingsAreFreeOnEveryDesktop) {
  // Both default bindings must be unknown to the lookup and must also differ from every row after
  // masking their flags with recordableFlags.
  for (const HotkeyBinding& binding : {HotkeyBinding::defaultBinding(), HotkeyBinding::defaultToggle()}) {
    EXPECT_EQ(desktopShortcutUse(binding), std::nullopt) << binding.displayName;
    for (const Taken& row : taken) {
      EXPECT_FALSE(binding.keyCode == row.keyCode &&
                   (binding.modifierFlags & HotkeyBinding::recordableFlags) == row.modifiers)
          << binding.displayName << " is " << row.keys;
    }
  }
}

TEST(DesktopShortcuts, EachTakenBindingIsKnownWithWhatTheDesktopDoes) {
  for (const Taken& row : taken) {
    // capsLock is added to each row's modifiers, so a match here shows the lookup ignores bits
    // outside the recordable set.
    const auto use = desktopShortcutUse(HotkeyBinding{row.modifiers | flags::capsLock, row.keyCode, row.keys});
    ASSERT_TRUE(use.has_value()) << row.keys;
    EXPECT_NE(use->find(row.what), std::string::npos) << row.keys << ": " << *use;
  }
}

TEST(DesktopShortcuts, OnlyTheExactModifiersOfADesktopShortcutCount) {
  // Option plus Shift differs from the Option-only window-menu row, so it is not a match.
  EXPECT_EQ(desktopShortcutUse({flags::option | flags::shift, vk::space, "⌥⇧Space"}), std::nullopt);
  EXPECT_EQ(desktopShortcutUse({0, vk::space, "Space"}), std::nullopt);
  // A modifier-only binding has no key code, so no row can match it.
  EXPECT_EQ(desktopShortcutUse({flags::option, std::nullopt, "⌥"}), std::nullopt);
  // An extra fn makes the modifiers differ from the Alt+Space row, so matching needs exact
  // equality and does not accept a superset.
  EXPECT_EQ(desktopShortcutUse({flags::fn | flags::option, vk::space, "fn⌥Space"}), std::nullopt);
}

}  // namespace
}  // namespace tolvane
