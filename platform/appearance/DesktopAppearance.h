#pragma once
// The appearance of a Linux desktop:
// - dark when the desktop's colour-scheme preference (the desktop portal's
//   org.freedesktop.appearance "color-scheme" over the session bus) says
//   dark; when it says light, light; without a preference, dark when the
//   application palette's window colour is dark (Qt 6.4 offers no
//   colour-scheme call of its own); asked at most once a second, since
//   label colours are resolved at every paint;
// - reduce motion from desktopReducesMotion(), asked at most once a second:
//   an animation reads it at every frame, and each answer starts a process;
// - the backdrop from the X server: no owner of the _NET_WM_CM_S<screen>
//   selection means no compositor (opaque); a compositor that announces
//   _KDE_NET_WM_BLUR_BEHIND_REGION (a root property or an entry of
//   _NET_SUPPORTED) blurs; any other compositor only blends. Without an X
//   display (Wayland), windows are taken as blended without blur.
// Needs a Qt GUI application for the palette. Main thread only.

#include "platform/appearance/Appearance.h"

#include <chrono>
#include <optional>
#include <string>

struct _XDisplay;

namespace platform {

class DesktopAppearance final : public Appearance {
public:
  // `display` empty: the DISPLAY variable.
  explicit DesktopAppearance(std::string display = {});
  ~DesktopAppearance() override;
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

  bool isDark() override;
  Color labelColor() override;
  bool reduceMotion() override;
  Backdrop backdrop() override;

private:
  _XDisplay* connection();

  std::string display_;
  _XDisplay* connection_ = nullptr;
  bool connectionTried_ = false;
  std::optional<bool> dark_;
  std::chrono::steady_clock::time_point darkReadAt_;
  std::optional<bool> reduceMotion_;
  std::chrono::steady_clock::time_point reduceMotionReadAt_;
};

}  // namespace platform
