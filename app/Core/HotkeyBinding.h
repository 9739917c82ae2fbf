#pragma once
// A trigger binding: the modifier keys that must be down and, unless the
// binding is made of modifiers alone, the key pressed with them. Stored in the
// settings document as {"modifierFlags", "keyCode" (only when present),
// "displayName"}.

#include "platform/keys/KeyEvent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvane {

// A stored binding that cannot be used; the message says which field and why.
class HotkeyBindingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct HotkeyBinding {
  // Shift, Control, Option, Command and fn: the bits a binding may require.
  // Every other flag bit (caps lock, keypad, device bits) is ignored.
  static constexpr std::uint64_t recordableFlags = platform::keyflags::shift | platform::keyflags::control |
                                                   platform::keyflags::option | platform::keyflags::command |
                                                   platform::keyflags::fn;
  static_assert(recordableFlags == 0x9E0000);

  std::uint64_t modifierFlags = 0;
  std::optional<std::uint16_t> keyCode;  // virtual key code; absent for modifiers alone
  std::string displayName;

  // The hold binding of a fresh install: fn alone.
  static HotkeyBinding defaultBinding();
  // The toggle binding of a fresh install: Control-Option-Space (Ctrl+Alt+Space),
  // which none of the common Linux desktops or input methods binds
  // (desktopShortcutUse finds nothing for it).
  static HotkeyBinding defaultToggle();

  bool isBareModifier() const { return !keyCode.has_value(); }
  // A bare-modifier toggle also triggers the desktop's own gesture for that key.
  bool conflictsWithToggleMode() const { return isBareModifier(); }

  // True when every required modifier is down in `eventFlags` (extra ones are
  // tolerated); a binding that requires none matches only while none of the
  // five is down.
  bool matches(std::uint64_t eventFlags) const;

  // The first reason the binding cannot be used, or nullopt. A binding with no
  // modifier and no key would match every moment no modifier is down, firing
  // on each modifier release, so it is refused.
  std::optional<std::string> validate() const;

  // "fn⌃⌥⇧⌘" for the flags present, in that order, then the key's name; "None"
  // for no modifier and no key. `characters` is what the key types unmodified.
  static std::string describe(std::uint64_t flags, std::optional<std::uint16_t> keyCode,
                              std::optional<std::string_view> characters);
  // The key's name from the fixed table, else its characters upper-cased, else
  // "Key " and the decimal code.
  static std::string keyName(std::uint16_t keyCode, std::optional<std::string_view> characters);

  bool operator==(const HotkeyBinding&) const = default;

  // The settings document's form, keys in the order "modifierFlags",
  // "keyCode", "displayName". fromJSON throws HotkeyBindingError for a
  // missing or mistyped field and for a binding validate() refuses.
  nlohmann::ordered_json toJSON() const;
  static HotkeyBinding fromJSON(const nlohmann::json& json);
};

// For nlohmann's conversions, with json and ordered_json alike.
template <class BasicJson>
void to_json(BasicJson& json, const HotkeyBinding& binding) {
  json = BasicJson(binding.toJSON());
}
template <class BasicJson>
void from_json(const BasicJson& json, HotkeyBinding& binding) {
  binding = HotkeyBinding::fromJSON(nlohmann::json(json));
}

}  // namespace tolvane
