/*
 * Implements a binding's matching, validation, display text and JSON round trip. matches and
 * validate look only at the recordable bits of modifierFlags. describe builds the modifier glyph
 * prefix and then asks keyName, which tries the fixed table, then the typed characters, then the
 * code number. fromJSON reads each field strictly and ends with validate, so any binding it
 * returns is one that validate accepts.
 */
#include "app/Core/HotkeyBinding.h"

#include "app/Refinement/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <utility>

namespace tolvane {

namespace {

namespace flags = platform::keyflags;

// Keys whose name is not what they type.
constexpr std::pair<std::uint16_t, const char*> keyNames[] = {
    {36, "Return"}, {48, "Tab"},   {49, "Space"},           {51, "Delete"}, {53, "Esc"},     {76, "Enter"},
    {96, "F5"},     {97, "F6"},    {98, "F7"},              {99, "F3"},     {100, "F8"},     {101, "F9"},
    {103, "F11"},   {105, "F13"},  {106, "F16"},            {107, "F14"},   {109, "F10"},    {111, "F12"},
    {113, "F15"},   {114, "Help"}, {115, "Home"},           {116, "Page Up"}, {117, "Forward Delete"},
    {118, "F4"},    {119, "End"},  {120, "F2"},             {121, "Page Down"}, {122, "F1"}, {123, "←"},
    {124, "→"},     {125, "↓"},    {126, "↑"},
};

// A non-negative integer, however the JSON holds it.
std::optional<std::uint64_t> unsignedValue(const nlohmann::json& value) {
  // Accepts both JSON integer kinds. A value built from a signed type stays "integer" even when it
  // is not negative, so it is taken when it is ≥ 0. -1, 3.0 and strings give nullopt.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
  return std::nullopt;
}

std::string uppercased(const std::string& text) {
  std::string result;
  // Uses the root locale, so no language-specific casing applies. ICU's full mapping can lengthen
  // text, e.g. "ß" becomes "SS".
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(result);
  return result;
}

}  // namespace

// The display name equals what describe gives for these parts: fn alone gives "fn".
HotkeyBinding HotkeyBinding::defaultBinding() { return {flags::fn, std::nullopt, "fn"}; }

// describe(control|option, 49, …) gives "⌃⌥" followed by the table's "Space", which is this name.
HotkeyBinding HotkeyBinding::defaultToggle() { return {flags::control | flags::option, 49, "⌃⌥Space"}; }

bool HotkeyBinding::matches(std::uint64_t eventFlags) const {
  // Non-recordable bits are masked off on both sides. A Control binding matches an event with
  // Control|Shift. A binding requiring nothing matches an event carrying only, say, a caps-lock
  // bit.
  const std::uint64_t required = modifierFlags & recordableFlags;
  if (required == 0) return (eventFlags & recordableFlags) == 0;
  return (eventFlags & required) == required;
}

std::optional<std::string> HotkeyBinding::validate() const {
  // A key with no modifiers is accepted. Flag bits outside recordableFlags do not count as a
  // modifier here.
  if ((modifierFlags & recordableFlags) == 0 && !keyCode) {
    return "a hotkey binding needs a key or at least one of Shift, Control, Option, Command and fn";
  }
  return std::nullopt;
}

std::string HotkeyBinding::describe(std::uint64_t flagBits, std::optional<std::uint16_t> keyCode,
                                    std::optional<std::string_view> characters) {
  std::string prefix;
  // The glyph order is fixed, whatever the bits' values. For example, Shift|Command with key 49
  // gives "⇧⌘Space".
  if (flagBits & flags::fn) prefix += "fn";
  if (flagBits & flags::control) prefix += "⌃";
  if (flagBits & flags::option) prefix += "⌥";
  if (flagBits & flags::shift) prefix += "⇧";
  if (flagBits & flags::command) prefix += "⌘";
  // Flags that hold only non-recordable bits, with no key, also give "None".
  if (!keyCode) return prefix.empty() ? "None" : prefix;
  return prefix + keyName(*keyCode, characters);
}

std::string HotkeyBinding::keyName(std::uint16_t keyCode, std::optional<std::string_view> characters) {
  // The table is searched first, so a named key wins over its characters. Key 49 reads "Space"
  // even when its characters are " ".
  for (const auto& [code, name] : keyNames) {
    if (code == keyCode) return name;
  }
  if (characters) {
    // Characters that are empty after trimming, or that contain a control byte (a tab, an escape),
    // fall through to "Key N". For example, "a" gives "A", and no characters for code 0 gives "Key
    // 0".
    const std::string trimmed = unicode::trimmedWhitespace(*characters);
    // In UTF-8 a scalar below 32 is a single byte below 32, never part of another.
    const bool hasControl =
        std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (!trimmed.empty() && !hasControl) return uppercased(trimmed);
  }
  return "Key " + std::to_string(keyCode);
}

// modifierFlags is written unmasked, extra bits included. keyCode is left out when absent, which
// fromJSON reads back as nullopt.
nlohmann::ordered_json HotkeyBinding::toJSON() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["modifierFlags"] = modifierFlags;
  if (keyCode) json["keyCode"] = *keyCode;
  json["displayName"] = displayName;
  return json;
}

HotkeyBinding HotkeyBinding::fromJSON(const nlohmann::json& json) {
  if (!json.is_object()) throw HotkeyBindingError("a hotkey binding must be a JSON object");
  HotkeyBinding binding;

  const auto flagsField = json.find("modifierFlags");
  if (flagsField == json.end()) throw HotkeyBindingError("hotkey binding without \"modifierFlags\"");
  const auto flagBits = unsignedValue(*flagsField);
  if (!flagBits) throw HotkeyBindingError("hotkey binding \"modifierFlags\" must be an unsigned integer");
  binding.modifierFlags = *flagBits;

  // A null "keyCode" counts as absent, giving a bare-modifier binding.
  if (const auto keyField = json.find("keyCode"); keyField != json.end() && !keyField->is_null()) {
    const auto code = unsignedValue(*keyField);
    // 65536 is refused because it does not fit the 16-bit field.
    if (!code || *code > 0xFFFF) {
      throw HotkeyBindingError("hotkey binding \"keyCode\" must be an integer from 0 to 65535");
    }
    binding.keyCode = static_cast<std::uint16_t>(*code);
  }

  const auto nameField = json.find("displayName");
  if (nameField == json.end() || !nameField->is_string()) {
    throw HotkeyBindingError("hotkey binding without a \"displayName\" text");
  }
  // The stored name is kept as is and is not checked against describe.
  binding.displayName = nameField->get<std::string>();

  // Checked last, so a well-typed binding with no recordable modifier and no key is still refused.
  if (auto problem = binding.validate()) throw HotkeyBindingError(*problem);
  return binding;
}

}  // namespace tolvane
