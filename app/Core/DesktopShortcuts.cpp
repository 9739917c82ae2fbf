/*
 * Looks a trigger binding up in a fixed table of desktop and input-method shortcuts and returns
 * the clause describing what that combination does there. Each row pairs an exact modifier set
 * with a virtual key code. The lookup masks the binding's flags to the recordable modifiers before
 * comparing, so only an exact match counts.
 */
#include "app/Core/DesktopShortcuts.h"

#include "platform/keys/VirtualKeyCodes.h"

#include <cstdint>

namespace tolvane {
namespace {

namespace flags = platform::keyflags;
namespace vk = platform::virtualkey;

// One table row. Its use text is a clause that begins with "it".
struct DesktopShortcut {
  std::uint64_t modifierFlags;  // exactly these of the five recordable modifiers
  std::uint16_t keyCode;
  const char* use;  // what the desktops do with it, and which do
};

// Option is Alt, Command is Super.
constexpr std::uint64_t alt = flags::option, ctrl = flags::control, super = flags::command, shift = flags::shift;

// Shared texts for rows that describe the same action.
constexpr const char* windowSwitching = "it switches windows on every desktop";
constexpr const char* workspaceSwitching = "it switches workspaces on GNOME, Xfce, Cinnamon and MATE";
constexpr const char* fKeyWorkspaces = "it switches workspaces on KDE Plasma and Xfce";

// Modifiers combine with |, so a ctrl | alt row matches only a binding holding exactly Control and
// Option among the recordable modifiers.
constexpr DesktopShortcut shortcuts[] = {
    {alt, vk::space, "it opens the window menu on GNOME, Xfce, Cinnamon and MATE and the launcher on KDE Plasma"},
    {super, vk::space, "it switches the input source on GNOME and in IBus"},
    {super | shift, vk::space, "it switches the input source back on GNOME and in IBus"},
    {ctrl, vk::space, "it switches the input method in Fcitx and older IBus"},
    {ctrl | shift, vk::u, "it starts Unicode input in IBus"},
    {ctrl, vk::period, "it opens emoji input in IBus"},
    {ctrl, vk::semicolon, "it opens emoji input in IBus and the clipboard in Fcitx"},
    {alt, vk::tab, windowSwitching},
    {alt | shift, vk::tab, windowSwitching},
    {super, vk::tab, "it switches applications on GNOME"},
    {ctrl | alt, vk::tab, "it moves between the system's controls on GNOME"},
    {alt, vk::grave, "it switches between an application's windows on GNOME"},
    {alt, vk::escape, "it cycles through the windows on GNOME"},
    {alt, vk::f1, "it opens the applications menu or overview on GNOME, KDE Plasma, Xfce and MATE"},
    {alt, vk::f2, "it opens the run dialog on GNOME, KDE Plasma, Xfce, Cinnamon and MATE"},
    {alt, vk::f3, "it opens the application finder on Xfce and the window menu on KDE Plasma"},
    {alt, vk::f4, "it closes the window on every desktop"},
    {alt, vk::f7, "it moves the window on GNOME, Xfce, Cinnamon and MATE"},
    {alt, vk::f8, "it resizes the window on GNOME, Xfce, Cinnamon and MATE"},
    {alt, vk::f10, "it maximizes the window on GNOME, Xfce, Cinnamon and MATE"},
    {ctrl | alt, vk::forwardDelete, "it logs out on every desktop"},
    {ctrl | alt, vk::t, "it opens a terminal on GNOME, Xfce, Cinnamon and MATE"},
    {ctrl | alt, vk::l, "it locks the screen on KDE Plasma, Xfce, Cinnamon and MATE"},
    {super, vk::l, "it locks the screen on GNOME"},
    {ctrl | alt, vk::d, "it shows the desktop on Xfce and MATE"},
    {ctrl | alt, vk::leftArrow, workspaceSwitching},
    {ctrl | alt, vk::rightArrow, workspaceSwitching},
    {ctrl | alt, vk::upArrow, workspaceSwitching},
    {ctrl | alt, vk::downArrow, workspaceSwitching},
    {ctrl, vk::escape, "it opens the system monitor on KDE Plasma and the applications menu on Xfce"},
    {ctrl, vk::f1, fKeyWorkspaces},
    {ctrl, vk::f2, fKeyWorkspaces},
    {ctrl, vk::f3, fKeyWorkspaces},
    {ctrl, vk::f4, fKeyWorkspaces},
};

}  // namespace

std::optional<std::string> desktopShortcutUse(const HotkeyBinding& binding) {
  // A binding without a key code cannot match, since every row names a key.
  if (!binding.keyCode) return std::nullopt;
  // Flags outside the recordable set are dropped before the exact comparison. Alt+Space matches
  // the first row, while Alt+Shift+Space matches no row and returns nothing.
  const std::uint64_t held = binding.modifierFlags & HotkeyBinding::recordableFlags;
  for (const DesktopShortcut& shortcut : shortcuts) {
    if (shortcut.modifierFlags == held && shortcut.keyCode == *binding.keyCode) return shortcut.use;
  }
  return std::nullopt;
}

}  // namespace tolvane
