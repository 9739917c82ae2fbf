#pragma once
// The failure notice: a floating panel that shows one message for a while
// without taking the focus. Main thread only; no operation fails.

#include <string>

namespace tolvane {

class ErrorToastController {
public:
  virtual ~ErrorToastController() = default;

  // Replaces any notice on screen with `message` (trimmed; an empty message
  // shows nothing).
  virtual void show(const std::string& message) = 0;
  // Hides the notice when one is shown.
  virtual void dismiss() = 0;
};

}  // namespace tolvane
