/*
 * Turns key identifiers into the labels the Linux windows show. fnKeyNameForKeysym gives readable
 * names to a few X keysyms and passes any other keysym through unchanged. desktopFnKeyName applies
 * it to the fn key that the X11 tap options read from the environment. desktopBindingName names a
 * binding's modifiers in a fixed order, then its key, all joined by "+".
 */
#include "app/Windows/FnKeyName.h"

#include "platform/core/Environment.h"
#include "platform/keys/X11KeyEventTaps.h"

#include <map>
#include <utility>
#include <vector>

namespace tolvane {

std::string fnKeyNameForKeysym(const std::string& keysym) {
  static const std::map<std::string, std::string> names = {
      {"Control_R", "Right Ctrl"}, {"Control_L", "Left Ctrl"},   {"Alt_R", "Right Alt"},
      {"Alt_L", "Left Alt"},       {"Super_R", "Right Super"},   {"Super_L", "Left Super"},
      {"Shift_R", "Right Shift"},  {"Shift_L", "Left Shift"},    {"ISO_Level3_Shift", "AltGr"},
      {"Scroll_Lock", "Scroll Lock"}, {"Caps_Lock", "Caps Lock"}, {"Num_Lock", "Num Lock"},
  };
  // Unknown keysyms fall through as they are: "F13" stays "F13", while "ISO_Level3_Shift" becomes
  // "AltGr".
  if (const auto found = names.find(keysym); found != names.end()) return found->second;
  return keysym;
}

std::string desktopFnKeyName(const platform::Environment& environment) {
  return fnKeyNameForKeysym(platform::X11KeyEventTaps::Options::fromEnvironment(environment).fnKey);
}

std::string desktopBindingName(const HotkeyBinding& binding, const std::string& fnKeyName) {
  namespace flags = platform::keyflags;
  std::vector<std::string> keys;
  // The array's order fixes the display order, whatever order the flags were set in. Control plus
  // shift with a stored name of "⌃⇧K" gives "Ctrl+Shift+K".
  const std::pair<std::uint64_t, std::string> modifiers[] = {
      {flags::fn, fnKeyName}, {flags::control, "Ctrl"}, {flags::option, "Alt"},
      {flags::shift, "Shift"}, {flags::command, "Super"},
  };
  for (const auto& [flag, name] : modifiers) {
    if (binding.modifierFlags & flag) keys.push_back(name);
  }
  if (binding.keyCode) {
    // The stored name ends with the key's name after the modifiers' marks;
    // it keeps what the key typed when it was recorded.
    std::string key = binding.displayName;
    // Passes repeat until one strips nothing, so marks in any order all go. "⇧⌃K" loses "⇧" on the
    // first pass and "⌃" on the second, leaving "K".
    for (bool stripped = true; stripped;) {
      stripped = false;
      for (const char* mark : {"fn", "⌃", "⌥", "⇧", "⌘"}) {
        if (key.rfind(mark, 0) == 0) {
          // The marks are multibyte UTF-8, so the erase uses the mark's full byte length rather
          // than one char.
          key.erase(0, std::string(mark).size());
          stripped = true;
        }
      }
    }
    // A stored name made only of marks falls back to the name derived from the key code, with no
    // typed character.
    if (key.empty()) key = HotkeyBinding::keyName(*binding.keyCode, std::nullopt);
    // Keys a PC keyboard labels otherwise.
    static const std::map<std::string, std::string> pcLabels = {
        {"Return", "Enter"}, {"Delete", "Backspace"}, {"Forward Delete", "Delete"}, {"Help", "Insert"},
        {"←", "Left"},       {"→", "Right"},          {"↑", "Up"},                  {"↓", "Down"},
    };
    // The relabelling runs after stripping, so "⌃Return" is shown as "Ctrl+Enter".
    if (const auto found = pcLabels.find(key); found != pcLabels.end()) key = found->second;
    keys.push_back(key);
  }
  // A binding with no modifiers and no key code is named "None".
  if (keys.empty()) return "None";
  std::string name = keys.front();
  for (std::size_t index = 1; index < keys.size(); ++index) name += "+" + keys[index];
  return name;
}

}  // namespace tolvane
