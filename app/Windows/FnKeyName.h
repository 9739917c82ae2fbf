#pragma once
// A Linux keyboard has no fn key to hold: one key stands for it (Right Ctrl,
// or the X keysym named in TOLVANE_FN_KEY). Texts shown to the user name
// that key wherever a binding's display name says "fn".

#include <string>

namespace platform {
class Environment;
}

namespace tolvane {

// The name of the key that stands for fn on this desktop: "Right Ctrl" by
// default, else a readable form of the keysym TOLVANE_FN_KEY names.
std::string desktopFnKeyName(const platform::Environment& environment);
std::string fnKeyNameForKeysym(const std::string& keysym);

// `displayName` with a leading "fn" (the fn modifier) replaced by
// `fnKeyName`, followed by a "+" when more keys follow.
std::string withDesktopFnKey(const std::string& displayName, const std::string& fnKeyName);

}  // namespace tolvane
