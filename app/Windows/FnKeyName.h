#pragma once
// A Linux keyboard has no fn key to hold: one key stands for it (Right Ctrl,
// or the X keysym named in TOLVANE_FN_KEY). Texts shown to the user name a
// binding's keys as PC keyboards label them: that key for fn, Ctrl, Alt,
// Shift and Super for the modifiers, then the key, joined by "+"
// ("Ctrl+Alt+Space"). The name stored with a binding keeps its own form, so
// settings files keep their meaning.

#include "app/Core/HotkeyBinding.h"

#include <string>

namespace platform {
class Environment;
}

namespace tolvane {

// The name of the key that stands for fn on this desktop: "Right Ctrl" by
// default, else a readable form of the keysym TOLVANE_FN_KEY names.
std::string desktopFnKeyName(const platform::Environment& environment);
std::string fnKeyNameForKeysym(const std::string& keysym);

// The binding as the windows and notices name it, `fnKeyName` standing for fn.
std::string desktopBindingName(const HotkeyBinding& binding, const std::string& fnKeyName);

}  // namespace tolvane
