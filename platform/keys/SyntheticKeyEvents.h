#pragma once
// Key events this process makes itself (text insertion) are not the user's.
// The system's key tap never sees text posted downstream of it; on X11 the
// RECORD extension sees every event, so the typist announces each X key event
// before sending it and every live key tap leaves the matching one out. Were
// it otherwise, typing "Hello" (a Shift press) would fire a Shift binding.

#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class SyntheticKeyEvents {
public:
  // The events announced to one key tap, in the order they were announced.
  class Filter {
  public:
    // True, forgetting it, when the recorded event was announced. Events reach
    // the tap in the order they were sent, so announced events before the
    // match were lost to this tap and are forgotten too. Thread-safe.
    bool consume(unsigned keycode, bool press);

  private:
    friend class SyntheticKeyEvents;
    void add(unsigned keycode, bool press);

    std::mutex mutex_;
    std::deque<std::pair<unsigned, bool>> pending_;
  };

  static SyntheticKeyEvents& shared();

  // Call before sending a synthetic press or release of the X key code
  // `keycode`. Thread-safe.
  void announce(unsigned keycode, bool press);

  // A filter that receives every announcement from now on, for as long as
  // the caller holds it. Thread-safe.
  std::shared_ptr<Filter> subscribe();

private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<Filter>> filters_;
};

}  // namespace platform
