#pragma once
// Whether the user asked the desktop for less motion: its
// "enable-animations" setting, read through `gsettings` at every call (a
// change takes effect at once). Absent or unreadable: animations on.

namespace platform {

bool desktopReducesMotion();

}  // namespace platform
