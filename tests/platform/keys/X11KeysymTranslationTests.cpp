/*
 * Checks how X11 keysyms map to the reference keyboard's virtual key codes and to modifier flags.
 * virtualKeyCodeForKeysym folds letter case, so 'a' and 'A' share a code. It sends keypad
 * navigation keysyms such as KP_Home to the keypad digit keys. It returns nullopt for keysyms with
 * no key of their own, such as Latin-1 letters beyond ASCII and Unicode keysyms.
 * modifierFlagForKeysym gives a flag only for modifier keysyms and 0 for anything else.
 */
#include "platform/keys/KeyEvent.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/keys/X11KeysymTranslation.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(X11KeysymTranslation, KeysymsReachTheKeysOfTheReferenceKeyboard) {
  const std::pair<std::uint32_t, std::uint16_t> table[] = {
      {'a', virtualkey::a},        {'A', virtualkey::a},          {'z', virtualkey::z},
      {'q', virtualkey::q},        {'0', virtualkey::digit0},     {'5', virtualkey::digit5},
      {' ', 49},                   {0xFF0D /* Return */, 36},     {0xFF09 /* Tab */, 48},
      {0xFF08 /* BackSpace */, 51}, {0xFF1B /* Escape */, 53},    {0xFF8D /* KP_Enter */, 76},
      {0xFFC2 /* F5 */, 96},       {0xFFBE /* F1 */, 122},        {0xFFC9 /* F12 */, 111},
      {0xFFD1 /* F20 */, 0x5A},    {0xFFFF /* Delete */, 117},    {0xFF50 /* Home */, 115},
      {0xFF55 /* Prior */, 116},   {0xFF51 /* Left */, 123},      {0xFF54 /* Down */, 125},
      {0xFFE4 /* Control_R */, virtualkey::rightControl},         {0xFE03 /* ISO_Level3_Shift */, 0x3D},
      {0xFF95 /* KP_Home */, virtualkey::keypad7},                {0xFFB3 /* KP_3 */, virtualkey::keypad3},
  };
  for (const auto& [keysym, code] : table) {
    EXPECT_EQ(virtualKeyCodeForKeysym(keysym), code) << std::hex << keysym;
  }
  // Neither keysym has a key on the reference keyboard. The lookup reports that as no value, not
  // as a code of 0.
  EXPECT_EQ(virtualKeyCodeForKeysym(0xFC /* udiaeresis */), std::nullopt);
  EXPECT_EQ(virtualKeyCodeForKeysym(0x1002713 /* ✓ */), std::nullopt);
}

TEST(X11KeysymTranslation, ModifierKeysymsGiveTheirFlag) {
  const std::pair<std::uint32_t, std::uint64_t> table[] = {
      {0xFFE1, keyflags::shift},   {0xFFE2, keyflags::shift},   {0xFFE3, keyflags::control},
      {0xFFE4, keyflags::control}, {0xFFE9, keyflags::option},  {0xFE03, keyflags::option},
      {0xFFEB, keyflags::command}, {0xFFEC, keyflags::command}, {0xFFE5, keyflags::capsLock},
      {'a', 0},                    {0xFFC2, 0},
  };
  // Left and right keysyms of a modifier give the same flag. ISO_Level3_Shift counts as option,
  // and letters and function keys give 0.
  for (const auto& [keysym, flag] : table) EXPECT_EQ(modifierFlagForKeysym(keysym), flag) << std::hex << keysym;
}

}  // namespace
}  // namespace platform
