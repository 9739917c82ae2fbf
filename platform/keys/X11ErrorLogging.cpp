#include "platform/keys/X11ErrorLogging.h"

#include "platform/log/SystemLog.h"

#include <X11/Xlib.h>

#include <mutex>
#include <sstream>

namespace platform {

namespace {

int logError(Display* display, XErrorEvent* error) {
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::ostringstream message;
  message << "X request " << static_cast<int>(error->request_code) << "." << static_cast<int>(error->minor_code)
          << " failed: " << text;
  systemLog()->write(LogLevel::error, "TolvaneVoice", "x11", message.str());
  return 0;
}

}  // namespace

void installX11ErrorLogging() {
  static std::once_flag once;
  std::call_once(once, [] { XSetErrorHandler(logError); });
}

}  // namespace platform
