#pragma once
// Key taps for tests: the test injects the event stream, which reaches every
// live tap through the main loop as the real backend's events would.

#include "platform/core/MainLoop.h"
#include "platform/keys/KeyEventTap.h"

#include <memory>
#include <vector>

namespace platform {

class ScriptedKeyEventTaps final : public KeyEventTapFactory {
public:
  explicit ScriptedKeyEventTaps(MainLoop& loop) : loop_(loop) {}

  // Returns nullptr while creation is set to fail.
  std::unique_ptr<KeyEventTap> createTap(KeyEventHandler handler) override;
  void setCreationFails(bool fails) { creationFails_ = fails; }

  // Queues `event` on the main loop for every tap live now; a tap that is
  // disabled or destroyed when the event is delivered does not see it.
  void inject(KeyEvent event);
  void keyDown(std::uint16_t keyCode, std::uint64_t flags = 0);
  void keyUp(std::uint16_t keyCode, std::uint64_t flags = 0);
  void flagsChanged(std::uint16_t keyCode, std::uint64_t flags);

  // The system switches every live tap off and queues `notice` to each.
  void disableTaps(KeyEventType notice = KeyEventType::tapDisabledByTimeout);

  int createdCount() const { return created_; }
  int liveCount() const;
  int enabledCount() const;

private:
  struct TapState {
    KeyEventHandler handler;
    bool enabled = false;
    bool alive = true;
  };
  class Tap;

  std::vector<std::shared_ptr<TapState>> liveStates() const;
  void deliver(const std::shared_ptr<TapState>& state, KeyEvent event, bool notice);

  MainLoop& loop_;
  bool creationFails_ = false;
  int created_ = 0;
  std::vector<std::weak_ptr<TapState>> taps_;
};

}  // namespace platform
