#include "app/Windows/FnKeyName.h"

#include "platform/core/Environment.h"
#include "platform/keys/X11KeyEventTaps.h"

#include <map>

namespace tolvane {

std::string fnKeyNameForKeysym(const std::string& keysym) {
  static const std::map<std::string, std::string> names = {
      {"Control_R", "Right Ctrl"}, {"Control_L", "Left Ctrl"},   {"Alt_R", "Right Alt"},
      {"Alt_L", "Left Alt"},       {"Super_R", "Right Super"},   {"Super_L", "Left Super"},
      {"Shift_R", "Right Shift"},  {"Shift_L", "Left Shift"},    {"ISO_Level3_Shift", "AltGr"},
      {"Scroll_Lock", "Scroll Lock"}, {"Caps_Lock", "Caps Lock"}, {"Num_Lock", "Num Lock"},
  };
  if (const auto found = names.find(keysym); found != names.end()) return found->second;
  return keysym;
}

std::string desktopFnKeyName(const platform::Environment& environment) {
  return fnKeyNameForKeysym(platform::X11KeyEventTaps::Options::fromEnvironment(environment).fnKey);
}

std::string withDesktopFnKey(const std::string& displayName, const std::string& fnKeyName) {
  if (displayName.rfind("fn", 0) != 0) return displayName;
  const std::string rest = displayName.substr(2);
  return rest.empty() ? fnKeyName : fnKeyName + "+" + rest;
}

}  // namespace tolvane
