#pragma once
// Key combinations the common Linux desktops (GNOME, KDE Plasma, Xfce,
// Cinnamon, MATE) and input-method frameworks (IBus, Fcitx) bind out of the
// box. The key tap only listens, so a trigger on one of them reaches the
// desktop as well, which then acts on it too: a window menu that opens while
// the dictated text is typed takes the letters as its commands.

#include "app/Core/HotkeyBinding.h"

#include <optional>
#include <string>

namespace tolvane {

// What the desktops do with `binding`, or nothing when none binds it. A
// desktop's shortcut fires on its exact modifiers only, so a binding with an
// extra modifier is free.
std::optional<std::string> desktopShortcutUse(const HotkeyBinding& binding);

}  // namespace tolvane
