#include "platform/keys/X11KeysymTranslation.h"

#include "platform/keys/KeyEvent.h"
#include "platform/keys/VirtualKeyCodes.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace platform {

namespace {

namespace vk = virtualkey;

constexpr std::array<std::uint16_t, 26> letterCodes = {
    vk::a, vk::b, vk::c, vk::d, vk::e, vk::f, vk::g, vk::h, vk::i, vk::j, vk::k, vk::l, vk::m,
    vk::n, vk::o, vk::p, vk::q, vk::r, vk::s, vk::t, vk::u, vk::v, vk::w, vk::x, vk::y, vk::z};

constexpr std::array<std::uint16_t, 10> digitCodes = {vk::digit0, vk::digit1, vk::digit2, vk::digit3,
                                                      vk::digit4, vk::digit5, vk::digit6, vk::digit7,
                                                      vk::digit8, vk::digit9};

// F1…F20 are consecutive keysyms but scattered key codes.
constexpr std::array<std::uint16_t, 20> functionKeyCodes = {
    vk::f1,  vk::f2,  vk::f3,  vk::f4,  vk::f5,  vk::f6,  vk::f7,  vk::f8,  vk::f9,  vk::f10,
    vk::f11, vk::f12, vk::f13, vk::f14, vk::f15, vk::f16, vk::f17, vk::f18, vk::f19, vk::f20};

constexpr std::pair<std::uint32_t, std::uint16_t> namedKeys[] = {
    {XK_space, vk::space},
    {XK_minus, vk::minus},
    {XK_equal, vk::equal},
    {XK_bracketleft, vk::leftBracket},
    {XK_bracketright, vk::rightBracket},
    {XK_backslash, vk::backslash},
    {XK_semicolon, vk::semicolon},
    {XK_apostrophe, vk::quote},
    {XK_grave, vk::grave},
    {XK_comma, vk::comma},
    {XK_period, vk::period},
    {XK_slash, vk::slash},
    {XK_section, vk::isoSection},
    {XK_Return, vk::returnKey},
    {XK_Tab, vk::tab},
    {XK_ISO_Left_Tab, vk::tab},
    {XK_BackSpace, vk::deleteKey},
    {XK_Escape, vk::escape},
    {XK_Delete, vk::forwardDelete},
    {XK_Insert, vk::help},  // the reference keyboard has Help where Insert sits
    {XK_Help, vk::help},
    {XK_Home, vk::home},
    {XK_End, vk::end},
    {XK_Prior, vk::pageUp},
    {XK_Next, vk::pageDown},
    {XK_Left, vk::leftArrow},
    {XK_Right, vk::rightArrow},
    {XK_Up, vk::upArrow},
    {XK_Down, vk::downArrow},
    {XK_Shift_L, vk::shift},
    {XK_Shift_R, vk::rightShift},
    {XK_Control_L, vk::control},
    {XK_Control_R, vk::rightControl},
    {XK_Caps_Lock, vk::capsLock},
    {XK_Alt_L, vk::option},
    {XK_Meta_L, vk::option},
    {XK_Alt_R, vk::rightOption},
    {XK_Meta_R, vk::rightOption},
    {XK_ISO_Level3_Shift, vk::rightOption},
    {XK_Super_L, vk::command},
    {XK_Hyper_L, vk::command},
    {XK_Super_R, vk::rightCommand},
    {XK_Hyper_R, vk::rightCommand},
    {XK_Num_Lock, vk::keypadClear},  // Clear sits where Num Lock does
    {XK_KP_Enter, vk::keypadEnter},
    {XK_KP_Multiply, vk::keypadMultiply},
    {XK_KP_Add, vk::keypadPlus},
    {XK_KP_Subtract, vk::keypadMinus},
    {XK_KP_Divide, vk::keypadDivide},
    {XK_KP_Equal, vk::keypadEquals},
    {XK_KP_Decimal, vk::keypadDecimal},
    {XK_KP_Delete, vk::keypadDecimal},
    // With Num Lock off the keypad's unshifted keysyms are the navigation ones.
    {XK_KP_Insert, vk::keypad0},
    {XK_KP_End, vk::keypad1},
    {XK_KP_Down, vk::keypad2},
    {XK_KP_Next, vk::keypad3},
    {XK_KP_Left, vk::keypad4},
    {XK_KP_Begin, vk::keypad5},
    {XK_KP_Right, vk::keypad6},
    {XK_KP_Home, vk::keypad7},
    {XK_KP_Up, vk::keypad8},
    {XK_KP_Prior, vk::keypad9},
    {XF86XK_AudioRaiseVolume, vk::volumeUp},
    {XF86XK_AudioLowerVolume, vk::volumeDown},
    {XF86XK_AudioMute, vk::mute},
};

}  // namespace

std::optional<std::uint16_t> virtualKeyCodeForKeysym(std::uint32_t keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return letterCodes[keysym - XK_a];
  if (keysym >= XK_A && keysym <= XK_Z) return letterCodes[keysym - XK_A];
  if (keysym >= XK_0 && keysym <= XK_9) return digitCodes[keysym - XK_0];
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    constexpr std::array<std::uint16_t, 10> keypad = {vk::keypad0, vk::keypad1, vk::keypad2, vk::keypad3,
                                                      vk::keypad4, vk::keypad5, vk::keypad6, vk::keypad7,
                                                      vk::keypad8, vk::keypad9};
    return keypad[keysym - XK_KP_0];
  }
  if (keysym >= XK_F1 && keysym <= XK_F20) return functionKeyCodes[keysym - XK_F1];
  for (const auto& [sym, code] : namedKeys) {
    if (sym == keysym) return code;
  }
  return std::nullopt;
}

std::uint64_t modifierFlagForKeysym(std::uint32_t keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R: return keyflags::shift;
    case XK_Control_L:
    case XK_Control_R: return keyflags::control;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return keyflags::option;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R: return keyflags::command;
    case XK_Caps_Lock: return keyflags::capsLock;
    default: return 0;
  }
}

}  // namespace platform
