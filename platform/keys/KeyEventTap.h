#pragma once
// The global key tap: a listen-only view of every key press the user makes in
// any application. Events are delivered on the main loop, never swallowed.

#include "platform/keys/KeyEvent.h"

#include <functional>
#include <memory>

namespace platform {

// Called on the main loop for every event of an enabled tap, and for the
// tap-disabled notices whatever the tap's state.
using KeyEventHandler = std::function<void(const KeyEvent&)>;

class KeyEventTap {
public:
  // Destroying the tap removes it: once the destructor returns, the handler is
  // never called again, even for events already queued on the main loop.
  // The handler may destroy the tap from inside a call. Main thread only.
  virtual ~KeyEventTap() = default;

  // A new tap starts disabled. A disabled tap drops the events it sees.
  // Enabling a tap the system switched off turns it back on. Main thread only.
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
};

class KeyEventTapFactory {
public:
  virtual ~KeyEventTapFactory() = default;

  // Creates a disabled tap that reports to `handler`. Returns nullptr when the
  // system refuses one (no permission, no display, no RECORD extension); the
  // reason goes to the system log. Main thread only.
  virtual std::unique_ptr<KeyEventTap> createTap(KeyEventHandler handler) = 0;
};

}  // namespace platform
