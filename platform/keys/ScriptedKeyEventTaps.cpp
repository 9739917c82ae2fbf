#include "platform/keys/ScriptedKeyEventTaps.h"

namespace platform {

class ScriptedKeyEventTaps::Tap final : public KeyEventTap {
public:
  explicit Tap(std::shared_ptr<TapState> state) : state_(std::move(state)) {}
  ~Tap() override { state_->alive = false; }
  void setEnabled(bool enabled) override { state_->enabled = enabled; }
  bool isEnabled() const override { return state_->enabled; }

private:
  std::shared_ptr<TapState> state_;
};

std::unique_ptr<KeyEventTap> ScriptedKeyEventTaps::createTap(KeyEventHandler handler) {
  if (creationFails_) return nullptr;
  auto state = std::make_shared<TapState>();
  state->handler = std::move(handler);
  taps_.push_back(state);
  ++created_;
  return std::make_unique<Tap>(std::move(state));
}

std::vector<std::shared_ptr<ScriptedKeyEventTaps::TapState>> ScriptedKeyEventTaps::liveStates() const {
  std::vector<std::shared_ptr<TapState>> live;
  for (const auto& weak : taps_) {
    if (auto state = weak.lock(); state && state->alive) live.push_back(std::move(state));
  }
  return live;
}

void ScriptedKeyEventTaps::deliver(const std::shared_ptr<TapState>& state, KeyEvent event, bool notice) {
  // The state outlives the tap for as long as a delivery is queued; the
  // handler is never cleared, so destroying the tap inside it is safe.
  loop_.post([state, event, notice] {
    if (!state->alive || (!notice && !state->enabled)) return;
    state->handler(event);
  });
}

void ScriptedKeyEventTaps::inject(KeyEvent event) {
  for (const auto& state : liveStates()) deliver(state, event, false);
}

void ScriptedKeyEventTaps::keyDown(std::uint16_t keyCode, std::uint64_t flags) {
  inject({KeyEventType::keyDown, keyCode, flags});
}

void ScriptedKeyEventTaps::keyUp(std::uint16_t keyCode, std::uint64_t flags) {
  inject({KeyEventType::keyUp, keyCode, flags});
}

void ScriptedKeyEventTaps::flagsChanged(std::uint16_t keyCode, std::uint64_t flags) {
  inject({KeyEventType::flagsChanged, keyCode, flags});
}

void ScriptedKeyEventTaps::disableTaps(KeyEventType notice) {
  for (const auto& state : liveStates()) {
    state->enabled = false;
    deliver(state, {notice, 0, 0}, true);
  }
}

int ScriptedKeyEventTaps::liveCount() const { return static_cast<int>(liveStates().size()); }

int ScriptedKeyEventTaps::enabledCount() const {
  int count = 0;
  for (const auto& state : liveStates()) count += state->enabled ? 1 : 0;
  return count;
}

}  // namespace platform
