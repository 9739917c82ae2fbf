/*
 * Checks HotkeyBinding's defaults, its matching of event flags, its text for modifiers and keys,
 * its validation, and its JSON form. Matching and validation look only at the five recordable
 * modifiers. Describe shows them in a fixed order followed by a key name from the table or from
 * the typed characters. JSON omits an absent key code and rejects wrong types and out-of-range
 * values with HotkeyBindingError.
 */
#include "app/Core/HotkeyBinding.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace flags = platform::keyflags;
constexpr std::uint64_t capsLock = flags::capsLock;
constexpr std::uint64_t deviceBits = 0x2 | 0x100;  // device-dependent bits the tap may set

TEST(HotkeyBinding, Defaults) {
  // The hold default is a bare modifier with no key code, while the toggle default pairs modifiers
  // with key code 49.
  EXPECT_EQ(HotkeyBinding::defaultBinding(), (HotkeyBinding{0x800000, std::nullopt, "fn"}));
  EXPECT_EQ(HotkeyBinding::defaultToggle(), (HotkeyBinding{0xC0000, 49, "⌃⌥Space"}));
  EXPECT_TRUE(HotkeyBinding::defaultBinding().isBareModifier());
  // The bare-modifier default conflicts with toggle mode; the keyed toggle default does not.
  EXPECT_TRUE(HotkeyBinding::defaultBinding().conflictsWithToggleMode());
  EXPECT_FALSE(HotkeyBinding::defaultToggle().conflictsWithToggleMode());
}

TEST(HotkeyBinding, MatchesRequiredModifiersToleratingExtrasAndIgnoringOtherBits) {
  struct Case {
    std::uint64_t binding;
    std::uint64_t event;
    bool matches;
  };
  // A binding needing some of the five modifiers accepts extra ones. A binding needing none
  // accepts no modifier among the five. So capsLock alone masks to "none", and Control breaks it.
  const Case cases[] = {
      {flags::option, flags::option, true},
      {flags::option, flags::option | flags::command, true},  // ⌘⌥Space matches ⌥Space
      {flags::option, flags::command, false},
      {flags::option, 0, false},
      {flags::fn, flags::fn | flags::shift, true},  // fn with Shift still matches bare fn
      {flags::fn, flags::fn | capsLock | deviceBits, true},
      {flags::control | flags::shift, flags::control, false},
      {flags::control | flags::shift, flags::control | flags::shift | flags::option, true},
      {0, 0, true},  // no modifiers: none of the five may be down
      {0, capsLock | deviceBits, true},
      {0, flags::shift, false},
      {0, flags::fn, false},
      {capsLock, 0, true},  // bits outside the five never take part
      {capsLock, flags::control, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "binding 0x" << c.binding << " event 0x" << c.event);
    // The key code stays at 96 in every case, so only the flags decide the result.
    EXPECT_EQ((HotkeyBinding{c.binding, 96, "x"}).matches(c.event), c.matches);
  }
}

TEST(HotkeyBinding, DescribesModifiersInFixedOrderThenTheKey) {
  struct Case {
    std::uint64_t flags;
    std::optional<std::uint16_t> keyCode;
    std::optional<std::string_view> characters;
    std::string expected;
  };
  // Modifiers always show as fn, ⌃, ⌥, ⇧, ⌘ in that order. A table key code gives its name even
  // when characters are supplied, as in 49 giving "Space". Otherwise the characters are trimmed
  // and fully upper-cased. Empty text, whitespace-only text, or text holding a control character
  // falls back to "Key" and the code.
  const Case cases[] = {
      {0, std::nullopt, std::nullopt, "None"},
      {flags::option, 49, " ", "⌥Space"},
      {flags::fn | flags::control | flags::shift, std::nullopt, std::nullopt, "fn⌃⇧"},
      {flags::command | flags::shift | flags::option | flags::control | flags::fn, 96, std::nullopt, "fn⌃⌥⇧⌘F5"},
      {capsLock, std::nullopt, std::nullopt, "None"},
      {flags::command, 12, "q", "⌘Q"},
      {0, 12, "q", "Q"},
      {0, 12, "  ß\n", "SS"},  // trimmed, full upper-casing
      {0, 50, std::nullopt, "Key 50"},
      {0, 50, "", "Key 50"},
      {0, 50, " \t", "Key 50"},
      {0, 50, "\x1b", "Key 50"},
      {0, 50, "a\x01", "Key 50"},
      {0, 0x15E, "é", "É"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(HotkeyBinding::describe(c.flags, c.keyCode, c.characters), c.expected);
  }
}

TEST(HotkeyBinding, NamesEveryKeyOfTheTableWhateverItTypes) {
  const std::pair<std::uint16_t, std::string> table[] = {
      {36, "Return"}, {48, "Tab"},     {49, "Space"},  {51, "Delete"},  {53, "Esc"},   {76, "Enter"},
      {96, "F5"},     {97, "F6"},      {98, "F7"},     {99, "F3"},      {100, "F8"},   {101, "F9"},
      {103, "F11"},   {105, "F13"},    {106, "F16"},   {107, "F14"},    {109, "F10"},  {111, "F12"},
      {113, "F15"},   {114, "Help"},   {115, "Home"},  {116, "Page Up"}, {117, "Forward Delete"},
      {118, "F4"},    {119, "End"},    {120, "F2"},    {121, "Page Down"}, {122, "F1"}, {123, "←"},
      {124, "→"},     {125, "↓"},      {126, "↑"},
  };
  // The table has 32 entries, and each name must win over the typed "x".
  EXPECT_EQ(std::size(table), 32u);
  for (const auto& [code, name] : table) EXPECT_EQ(HotkeyBinding::keyName(code, "x"), name) << code;
}

TEST(HotkeyBinding, RejectsBindingWithoutKeyOrModifier) {
  // With no key code and none of the five modifiers there is nothing to press, so validate returns
  // an error; capsLock alone counts as nothing.
  EXPECT_TRUE((HotkeyBinding{0, std::nullopt, "None"}).validate().has_value());
  EXPECT_TRUE((HotkeyBinding{capsLock, std::nullopt, "None"}).validate().has_value());
  EXPECT_FALSE((HotkeyBinding{0, 96, "F5"}).validate().has_value());
  EXPECT_FALSE(HotkeyBinding::defaultBinding().validate().has_value());
  // fromJSON applies the same rule and throws rather than returning such a binding.
  EXPECT_THROW(HotkeyBinding::fromJSON(nlohmann::json::parse(R"({"modifierFlags":0,"displayName":"None"})")),
               HotkeyBindingError);
}

TEST(HotkeyBinding, JsonWritesKeyCodeOnlyWhenPresentAndRoundTrips) {
  // Written as the flags, the key code (when present), then the name.
  EXPECT_EQ(HotkeyBinding::defaultBinding().toJSON().dump(), R"({"modifierFlags":8388608,"displayName":"fn"})");
  EXPECT_EQ(HotkeyBinding::defaultToggle().toJSON().dump(),
            R"({"modifierFlags":786432,"keyCode":49,"displayName":"⌃⌥Space"})");
  // Assigning to ordered_json goes through the library's conversion and must give the same text as
  // toJSON.
  nlohmann::ordered_json converted = HotkeyBinding::defaultToggle();
  EXPECT_EQ(converted.dump(), R"({"modifierFlags":786432,"keyCode":49,"displayName":"⌃⌥Space"})");
  // The third binding keeps capsLock in its stored flags, and it still round-trips equal, so
  // serialization does not strip bits outside the five.
  for (const auto& binding : {HotkeyBinding::defaultBinding(), HotkeyBinding::defaultToggle(),
                              HotkeyBinding{flags::control | capsLock, 0, "⌃A"}}) {
    EXPECT_EQ(HotkeyBinding::fromJSON(binding.toJSON()), binding);
    nlohmann::ordered_json ordered = binding;
    EXPECT_EQ(ordered.get<HotkeyBinding>(), binding);
  }
  // An explicit null keyCode reads the same as an absent one.
  EXPECT_EQ(HotkeyBinding::fromJSON(nlohmann::json::parse(R"({"modifierFlags":8388608,"keyCode":null,"displayName":"fn"})")),
            HotkeyBinding::defaultBinding());
}

TEST(HotkeyBinding, JsonRejectsMissingOrMistypedFields) {
  // Covers a non-object document and missing flags or name. It also covers flags that are
  // negative, fractional or a string, a key code outside 0 to 65535, and a name that is not a
  // string.
  const char* documents[] = {
      R"([])",
      R"({"displayName":"fn"})",
      R"({"modifierFlags":8388608})",
      R"({"modifierFlags":-1,"displayName":"x"})",
      R"({"modifierFlags":1.5,"displayName":"x"})",
      R"({"modifierFlags":"8388608","displayName":"fn"})",
      R"({"modifierFlags":0,"keyCode":65536,"displayName":"x"})",
      R"({"modifierFlags":0,"keyCode":-3,"displayName":"x"})",
      R"({"modifierFlags":524288,"keyCode":49,"displayName":7})",
  };
  for (const char* document : documents) {
    EXPECT_THROW(HotkeyBinding::fromJSON(nlohmann::json::parse(document)), HotkeyBindingError) << document;
  }
}

}  // namespace
}  // namespace tolvane
