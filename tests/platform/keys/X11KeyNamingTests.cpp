#include "platform/keys/X11KeyNaming.h"

#include "platform/keys/KeyEvent.h"
#include "platform/keys/VirtualKeyCodes.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr std::uint32_t controlR = 0xFFE4, superR = 0xFFEC, altL = 0xFFE9, capsLock = 0xFFE5;

TEST(X11KeyNaming, TheFnKeyModifiersAndOtherKeysAreNamedAsTheTapNamesThem) {
  struct Case {
    std::uint32_t keysym;
    unsigned keycode;
    std::uint32_t fn;
    NamedKey named;
  };
  const Case table[] = {
      {controlR, 105, controlR, {virtualkey::function, keyflags::fn}},
      // Another key chosen to stand for fn: Right Ctrl is a Control key again.
      {controlR, 105, superR, {virtualkey::rightControl, keyflags::control}},
      {superR, 134, superR, {virtualkey::function, keyflags::fn}},
      {altL, 64, controlR, {virtualkey::option, keyflags::option}},
      {capsLock, 66, controlR, {virtualkey::capsLock, keyflags::capsLock}},
      {' ', 65, controlR, {virtualkey::space, 0}},
      {'k', 45, controlR, {virtualkey::k, 0}},
      // A key the reference keyboard lacks keeps its X key code.
      {0xFC /* udiaeresis */, 34, controlR, {static_cast<std::uint16_t>(virtualkey::firstUnnamedKeyCode + 34), 0}},
      // No keysym is never the fn key, also when the fn keysym is unknown.
      {0, 200, 0, {static_cast<std::uint16_t>(virtualkey::firstUnnamedKeyCode + 200), 0}},
  };
  for (const Case& c : table) EXPECT_EQ(nameX11Key(c.keysym, c.keycode, c.fn), c.named) << std::hex << c.keysym;
}

TEST(X11KeyNaming, CharactersOfLatinAndUnicodeKeysymsOnly) {
  EXPECT_EQ(keysymCharacters('k'), "k");
  EXPECT_EQ(keysymCharacters(' '), " ");
  EXPECT_EQ(keysymCharacters(0xFC), "ü");
  EXPECT_EQ(keysymCharacters(0x1002713), "✓");
  EXPECT_EQ(keysymCharacters(0x100D800), std::nullopt) << "a lone surrogate is no character";
  EXPECT_EQ(keysymCharacters(0xFF0D /* Return */), std::nullopt);
  EXPECT_EQ(keysymCharacters(controlR), std::nullopt);
  EXPECT_EQ(keysymCharacters(0x1F), std::nullopt);
}

TEST(X11KeyNaming, KeysymNamesAndAMissingDisplay) {
  EXPECT_EQ(keysymNamed("Control_R"), controlR);
  EXPECT_EQ(keysymNamed("Super_R"), superR);
  EXPECT_EQ(keysymNamed("NoSuchKey"), std::nullopt);
  EXPECT_EQ(unshiftedKeysym(nullptr, 38), 0u);
}

}  // namespace
}  // namespace platform
