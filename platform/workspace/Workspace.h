#pragma once
// What the application asks of the desktop's workspace: which application is
// in front (the one the dictated text goes to), opening an address or a
// folder with the desktop's own handler, showing a file in the file manager,
// and whether the user asked for less motion.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class Workspace {
public:
  virtual ~Workspace() = default;

  // An identifier of the application that owns the active window, stable
  // across its windows and launches; nothing when no window is active or the
  // desktop cannot tell. Main thread only.
  virtual std::optional<std::string> frontmostApplicationID() = 0;

  // Opens `url` (an address or a local path) with the desktop's handler for it.
  // Returns false when no handler could be started; the handler's own failure
  // is not reported. Main thread only.
  virtual bool openURL(const std::string& url) = 0;

  // Shows `file` in the desktop's file manager. Returns false when nothing
  // could be started. Main thread only.
  virtual bool revealFile(const std::filesystem::path& file) = 0;

  // True when the user asked the desktop to reduce animations.
  virtual bool reduceMotion() = 0;
};

}  // namespace platform
