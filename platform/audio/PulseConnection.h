#pragma once
// One connection to the PulseAudio server (PipeWire desktops serve the same
// protocol) on a threaded main loop of its own. Internal to the audio backends.

#include <functional>
#include <string>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace platform::pulse {

class Connection {
public:
  // Connects to the server the environment names (PULSE_SERVER) or the user's
  // default one. Never throws; check ready().
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ready() const { return ready_; }
  const std::string& failure() const { return failure_; }

  pa_threaded_mainloop* mainloop() const { return mainloop_; }
  pa_context* context() const { return context_; }

  // Waits, with the main loop locked by the caller, until `operation` ends;
  // then releases it. Returns false on a null operation.
  bool await(pa_operation* operation);

  // Runs `body` with the main loop locked.
  void locked(const std::function<void()>& body);

private:
  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  bool ready_ = false;
  std::string failure_;
};

}  // namespace platform::pulse
